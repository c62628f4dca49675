// Whole document runs, as quillmark-doc runs them: the largest test fixture, the bundled example
// and generated libraries of 125, 250 and 500 classes with 40 members each (bench/data), so that
// the growth of time with the member count shows. Reports pages per second, members per second
// and the peak resident memory so far; the last run also exports the 500-class document to PDF.

#include "ComponentTree.h"
#include "ExportOutput.h"
#include "KeywordTable.h"
#include "OptionModel.h"
#include "OutputSurfaces.h"
#include "PreviewWindow.h"
#include "ProcedureTrace.h"
#include "RunState.h"
#include "clsPrint.h"

#include "qm/surface/FontAliases.h"
#include "qm/surface/Surface.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <string>
#include <vector>

namespace {

struct Library {
    const char *name;
    std::string path;
    double members; // declarations written per run
};

const std::vector<Library> &libraries()
{
    static const std::vector<Library> all = {
        {"prototypes", QM_SOURCE_DIR "/tests/fixtures/typelib/prototypes.tlb", 0},
        {"gallery", QM_SOURCE_DIR "/examples/gallery/gallery.tlb", 0},
        {"bench125", QM_SOURCE_DIR "/bench/data/bench125.tlb", 125 * 40},
        {"bench250", QM_SOURCE_DIR "/bench/data/bench250.tlb", 250 * 40},
        {"bench500", QM_SOURCE_DIR "/bench/data/bench500.tlb", 500 * 40},
    };
    return all;
}

double peakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_DocumentRun(benchmark::State &state)
{
    const Library &library = libraries()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(library.name);
    int pages = 0;
    for (auto _ : state) {
        qm::output::OutputSurfaces surfaces;
        qm::output::PreviewWindow window(surfaces.preview());
        qm::typelib::TypeInfoService service;
        service.setSearchPath({QM_SOURCE_DIR "/data/typelib"});
        qm::engine::clsPrint engine(service);
        engine.setPreviewWindow(&window);
        qm::ui::ComponentNodes nodes;
        qm::ui::LoadComponentTree(nodes);
        engine.ProcessObjects(nodes, true, {library.path});
        pages = surfaces.preview().PageCount();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["pages"] = pages;
    state.counters["pages/s"] = benchmark::Counter(runs * pages, benchmark::Counter::kIsRate);
    if (library.members > 0)
        state.counters["members/s"] = benchmark::Counter(runs * library.members, benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = peakResidentMegabytes();
}
BENCHMARK(BM_DocumentRun)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ExportPdf500(benchmark::State &state)
{
    QTemporaryDir folder;
    for (auto _ : state) {
        qm::output::OutputSurfaces surfaces;
        qm::output::PreviewWindow window(surfaces.preview());
        qm::typelib::TypeInfoService service;
        service.setSearchPath({QM_SOURCE_DIR "/data/typelib"});
        qm::engine::clsPrint engine(service);
        engine.setPreviewWindow(&window);
        qm::ui::ComponentNodes nodes;
        qm::ui::LoadComponentTree(nodes);
        qm::options::Options.ExportFormat = qm::surface::ExportPdf;
        qm::output::ExportFileName = folder.filePath(QStringLiteral("bench500.pdf")).toStdString();
        engine.ProcessObjects(nodes, true, {libraries().back().path});
        state.counters["pages"] = surfaces.preview().PageCount();
    }
    state.counters["peak_MB"] = peakResidentMegabytes();
}
BENCHMARK(BM_ExportPdf500)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qm::surface::installFontAliases();
    QGuiApplication application(argc, argv);
    qm::setErrorReporter(qm::standardErrorReporter());
    QTemporaryDir registry;
    qputenv("QUILLMARK_REGISTRY_DIR", registry.path().toLocal8Bit());
    qm::options::Options.LoadOptions();
    qm::options::Options.ViewExportedFile = false;
    qm::engine::LoadKeywords();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

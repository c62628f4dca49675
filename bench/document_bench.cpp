// Whole document runs, as quillmark-doc runs them: the largest test fixture, the bundled example
// and generated libraries of 125, 250 and 500 classes with 40 members each (bench/data), so that
// the growth of time with the member count shows. Reports pages per second, members per second
// and the peak resident memory so far; the last run also exports the 500-class document to PDF.

#include "ComponentTree.h"
#include "EngineBenchSupport.h"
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

// One run over the file, as quillmark-doc makes it; the pages it wrote.
int documentPages(const std::string &file)
{
    qm::output::OutputSurfaces surfaces;
    qm::output::PreviewWindow window(surfaces.preview());
    qm::typelib::TypeInfoService service;
    service.setSearchPath({QM_SOURCE_DIR "/data/typelib"});
    qm::engine::clsPrint engine(service);
    engine.setPreviewWindow(&window);
    qm::ui::ComponentNodes nodes;
    qm::ui::LoadComponentTree(nodes);
    engine.ProcessObjects(nodes, true, {file});
    return surfaces.preview().PageCount();
}

void BM_DocumentRun(benchmark::State &state)
{
    const Library &library = libraries()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(library.name);
    int pages = 0;
    for (auto _ : state) pages = documentPages(library.path);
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
        qm::options::Options.ExportFormat = qm::surface::ExportPdf;
        qm::output::ExportFileName = folder.filePath(QStringLiteral("bench500.pdf")).toStdString();
        state.counters["pages"] = documentPages(libraries().back().path);
    }
    state.counters["peak_MB"] = peakResidentMegabytes();
}
BENCHMARK(BM_ExportPdf500)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    qm::bench::EngineBenchProgram program(argc, argv);

    return qm::bench::EngineBenchProgram::runBenchmarks(argc, argv);
}

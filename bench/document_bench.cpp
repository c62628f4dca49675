// Whole document runs, as quillmark-doc runs them: the largest test fixture, the bundled example
// and generated libraries of 125, 250 and 500 classes with 40 members each (bench/data), so that
// the growth of time with the member count shows. Reports pages per second, members per second
// and the peak resident memory so far. The export runs write the 500-class document to PDF, and
// a library of the size of mshtml.tlb (benchlarge: 60 classes of 120 members and 30 events, some
// 380 pages) and Wine's mshtml.tlb itself, when it is installed, as text (the layout alone) and
// as PDF (the layout and the PDF writer).

#include "EngineBenchSupport.h"
#include "catalogue/ComponentTree.h"
#include "common/ProcedureTrace.h"
#include "engine/KeywordTable.h"
#include "engine/clsPrint.h"
#include "options/OptionModel.h"
#include "output/ExportOutput.h"
#include "output/OutputSurfaces.h"
#include "output/PreviewWindow.h"
#include "output/RunState.h"

#include "qm/surface/FontAliases.h"
#include "qm/surface/Surface.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Library {
    const char *name;
    std::string path;
    double members; // declarations written per run
};

const std::vector<Library> &libraries() {
    static const std::vector<Library> all = {
        {"prototypes", QM_SOURCE_DIR "/tests/fixtures/typelib/prototypes.tlb", 0},
        {"gallery", QM_SOURCE_DIR "/examples/gallery/gallery.tlb", 0},
        {"bench125", QM_SOURCE_DIR "/bench/data/bench125.tlb", 125 * 40},
        {"bench250", QM_SOURCE_DIR "/bench/data/bench250.tlb", 250 * 40},
        {"bench500", QM_SOURCE_DIR "/bench/data/bench500.tlb", 500 * 40},
        {"benchlarge", QM_SOURCE_DIR "/bench/data/benchlarge.tlb", 60 * (120 + 30)},
    };
    return all;
}

double peakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// One run over the file, as quillmark-doc makes it; the pages it wrote.
int documentPages(const std::string &file) {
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

void BM_DocumentRun(benchmark::State &state) {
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
BENCHMARK(BM_DocumentRun)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ExportPdf500(benchmark::State &state) {
    QTemporaryDir folder;
    for (auto _ : state) {
        qm::options::Options().ExportFormat = qm::surface::ExportPdf;
        qm::output::run().ExportFileName = folder.filePath(QStringLiteral("bench500.pdf")).toStdString();
        state.counters["pages"] = documentPages(libraries().back().path);
    }
    state.counters["peak_MB"] = peakResidentMegabytes();
}
BENCHMARK(BM_ExportPdf500)->Unit(benchmark::kMillisecond)->Iterations(1);

const std::string WineMshtml = "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/mshtml.tlb";
// Any format number the surface does not know writes plain text, as `--format txt` does with 5.
constexpr int PlainText = 5;
const std::string BenchLarge = QM_SOURCE_DIR "/bench/data/benchlarge.tlb";

// A document run exported as `quillmark-doc document FILE --format ...` exports it.
void BM_Export(benchmark::State &state, const std::string &file, int format, const char *extension) {
    if (!std::filesystem::is_regular_file(file)) {
        state.SkipWithError(("not installed: " + file).c_str());
        return;
    }
    QTemporaryDir folder;
    int pages = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        qm::options::Options().ExportFormat = format;
        qm::output::run().ExportFileName =
            folder.filePath(QStringLiteral("export.") + QLatin1String(extension)).toStdString();
        pages = documentPages(file);
    }
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["pages"] = pages;
    if (pages > 0) state.counters["ms/page"] = elapsed.count() / static_cast<double>(state.iterations()) / pages;
    state.counters["peak_MB"] = peakResidentMegabytes();
    // What the reader downloads: the file, or every file of a site's folder.
    const std::filesystem::path written =
        folder.filePath(QStringLiteral("export.") + QLatin1String(extension)).toStdString();
    std::uintmax_t bytes = 0;
    std::error_code error;
    if (std::filesystem::is_directory(written, error)) {
        for (const auto &entry : std::filesystem::recursive_directory_iterator(written, error))
            if (entry.is_regular_file(error)) bytes += entry.file_size(error);
    } else if (std::filesystem::is_regular_file(written, error)) {
        bytes = std::filesystem::file_size(written, error);
    }
    state.counters["output_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}
BENCHMARK_CAPTURE(BM_Export, benchlarge_txt, BenchLarge, PlainText, "txt")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Export, benchlarge_pdf, BenchLarge, qm::surface::ExportPdf, "pdf")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_Export, mshtml_txt, WineMshtml, PlainText, "txt")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Export, mshtml_pdf, WineMshtml, qm::surface::ExportPdf, "pdf")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
// The web reference, its site and the printed pages as HTML, beside the PDF of the same library.
BENCHMARK_CAPTURE(BM_Export, mshtml_html, WineMshtml, qm::surface::ExportHtmlPlain, "html")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_Export, mshtml_html_site, WineMshtml, qm::surface::ExportHtmlSite, "site")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_Export, mshtml_html_pages, WineMshtml, qm::surface::ExportHtmlPages, "html")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char **argv) {
    qm::bench::EngineBenchProgram program(argc, argv);

    return program.runBenchmarks(argc, argv);
}

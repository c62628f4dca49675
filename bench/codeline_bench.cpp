// The code-line painter: declaration lines of realistic length painted token by token into a
// two-column document with every page dressed, as a document run paints them. Reports lines and
// tokens per second; the keyword lookup alone is in keyword_bench.
//
//   codeline_bench [--page-png=FILE] [benchmark flags]
// --page-png writes the first page of a document painted from the bundled gallery library's
// declarations as a PNG, to look at.

#include "EngineBenchSupport.h"
#include "common/ProcedureTrace.h"
#include "engine/CodeTokenizer.h"
#include "engine/DeclarationLines.h"
#include "engine/KeywordTable.h"
#include "engine/clsPrint.h"
#include "options/OptionModel.h"
#include "output/PreviewPages.h"
#include "output/PrinterSetup.h"
#include "output/RunState.h"

#include "qm/surface/FontAliases.h"
#include "qm/surface/PageRenderer.h"
#include "qm/surface/Surface.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The twelve lines are made once and handed out by reference, so callers can cycle through them
// without copying. They mix long and short declarations with a number, a hexadecimal value, a
// string literal and a trailing comment.
const std::vector<std::string> &sampleLines() {
    static const std::vector<std::string> lines = {
        "Public Function OpenRecordset(ByVal Name As String, Optional ByVal Type As Variant, Optional ByVal Options As Variant) As Recordset",
        "Public Property Get Caption() As String",
        "Public Property Let Caption(ByVal RHS As String)",
        "Public Sub Refresh()",
        "Public Enum RecordsetTypeEnum",
        "     dbOpenTable = 1",
        "     dbOpenDynaset = &H2&",
        "     dbOpenSnapshot = 4 ' a read-only copy of the rows",
        "End Enum",
        "Public Function Find(ByVal Text As String, Optional ByVal Start As Long = 1, Optional ByVal Compare As VbCompareMethod = vbBinaryCompare) As Long",
        "Public Const DefaultTitle As String = \"Untitled document\"",
        "Public Event Changed(ByVal Index As Integer, Cancel As Boolean)",
    };
    return lines;
}

// The last entry of each list is the end marker and not a word of the line, so it is left out of
// the count.
std::size_t tokensIn(const std::vector<std::string> &lines) {
    std::size_t tokens = 0;
    for (const std::string &line : lines) tokens += qm::engine::ParseVBString(line).size() - 1;
    return tokens;
}

// The order of the members matters: preview is built from surface and engine from service, so each
// comes after what it uses and is destroyed before it.
struct Painting {
    qm::surface::Surface surface;
    qm::output::PreviewPages preview{surface};
    qm::typelib::TypeInfoService service;
    qm::engine::clsPrint engine{service};

    // The two columns are set before the printer, the styles and the first page are prepared, and
    // the document is started before its first page. Columns belongs to the shared options, so it
    // stays 2 after this object is gone.
    Painting() {
        qm::options::Options().Columns = 2;
        qm::output::InitialisePrinter(surface);
        qm::output::DefineTextStyles();
        surface.StartDocument();
        preview.PrepareNewPage();
    }
};

void BM_PaintDeclarationLines(benchmark::State &state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const std::vector<std::string> &lines = sampleLines();
    // Counted ahead of the loop, so that this extra tokenizing is not timed.
    const std::size_t tokensPerRound = tokensIn(lines);
    for (auto _ : state) {
        // A new document each round keeps pages from adding up over rounds; its set-up is part of
        // the measured time.
        Painting painting;
        for (std::size_t i = 0; i < count; ++i) painting.engine.PrintCodeLine(lines[i % lines.size()], false);
        painting.surface.EndDocument();
        state.counters["pages"] = painting.surface.PageCount();
    }
    const double linesDone = static_cast<double>(state.iterations()) * static_cast<double>(count);
    state.counters["lines/s"] = benchmark::Counter(linesDone, benchmark::Counter::kIsRate);
    // Tokens are reckoned from the average per sample line. 10,000 lines are 833 full rounds and
    // four lines more, so the figure is very slightly approximate.
    state.counters["tokens/s"] =
        benchmark::Counter(linesDone * static_cast<double>(tokensPerRound) / static_cast<double>(lines.size()),
                           benchmark::Counter::kIsRate);
}
// One iteration is fixed, as a single run already paints 10,000 or 100,000 lines.
BENCHMARK(BM_PaintDeclarationLines)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TokenizeLine(benchmark::State &state) {
    const std::string &line = sampleLines().front();
    for (auto _ : state) benchmark::DoNotOptimize(qm::engine::ParseVBString(line));
}
BENCHMARK(BM_TokenizeLine);

// Gives false when the library cannot be loaded or the image cannot be saved; main turns that into
// exit code 1.
bool writeGalleryPage(const char *path) {
    Painting painting;
    qm::engine::clsPrint &engine = painting.engine;
    // The library has to be loaded first, as the declarations are then taken from this same
    // engine.
    if (!engine.GetTypeLibInfo(QM_SOURCE_DIR "/examples/gallery/gallery.tlb")) return false;
    std::string lastType;
    for (const qm::engine::DeclarationLine &line : qm::engine::libraryDeclarations(engine)) {
        // A heading is written whenever the type name differs from the line before, so lines of
        // one type must stand together: A, A, B gives two headings, but A, B, A would give three.
        if (line.typeName != lastType) {
            painting.preview.DrawSeparatorLine();
            engine.PrintHeading(1, line.typeName);
            lastType = line.typeName;
        }
        engine.PrintCodeLine(line.text, false);
    }
    painting.surface.EndDocument();
    const qm::surface::Page &page = painting.surface.page(1);
    // The page's measures times this factor are pixels at 110 dots per inch; the casts below drop
    // any fraction.
    const double scale = qm::surface::scaleForDpi(110);
    QImage image(static_cast<int>(page.geometry.width * scale), static_cast<int>(page.geometry.height * scale),
                 QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the paper has to be painted before the page.
    image.fill(Qt::white);
    QPainter painter(&image);
    qm::surface::renderPage(page, painter, scale);
    // Painting is finished before the image is read for saving.
    painter.end();
    return image.save(QString::fromLocal8Bit(path));
}

} // namespace

int main(int argc, char **argv) {
    // Made before either path below, because drawing text into an image needs the GUI application
    // too. It lives to the end of main, and its temporary registry folder with it.
    qm::bench::EngineBenchProgram program(argc, argv);

    // The prefix is 11 characters long, so the path starts at argv[i] + 11. When the flag is given
    // more than once, the last one counts.
    const char *pagePng = nullptr;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--page-png=", 11) == 0) pagePng = argv[i] + 11;
    // With this flag no benchmark runs. Returning here also keeps the flag from Google Benchmark,
    // which would report it as unrecognized.
    if (pagePng) {
        const bool written = writeGalleryPage(pagePng);
        std::fprintf(written ? stdout : stderr, written ? "wrote %s\n" : "could not write %s\n", pagePng);
        return written ? 0 : 1;
    }

    return program.runBenchmarks(argc, argv);
}

// Benchmarks of the rendering surface: laying out pages of documentation-like content (wrapped
// paragraphs, runs of inline tokens in changing fonts, one table per page) and writing the laid-out
// pages to PDF, RTF and HTML. Rates are pages per second; layout runs at several page counts so
// that a departure from linear growth shows as a falling rate.
// Run: build/bench/surface_bench (offscreen unless QT_QPA_PLATFORM is set).
#include <qm/surface/FontAliases.h>
#include <qm/surface/HtmlWriter.h>
#include <qm/surface/PageRenderer.h>
#include <qm/surface/RtfWriter.h>
#include <qm/surface/Surface.h>

#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using qm::surface::Page;
using qm::surface::Surface;
using qm::surface::TableSetting;
using qm::surface::TextFont;

constexpr int OutputPages = 2000;

TextFont font(const char *family, double points, bool bold = false, bool italic = false) {
    TextFont described;
    described.family = QString::fromLatin1(family);
    described.pointSize = points;
    described.bold = bold;
    described.italic = italic;
    return described;
}

const QString &prose() {
    static const QString text =
        QStringLiteral("Returns the item of the collection that the index names. The index is either the "
                       "position of the item, counted from one, or the key that was given when the item was "
                       "added; an index that names no item raises error 9, \"Subscript out of range\". The "
                       "collection keeps its items in the order they were added, and removing an item moves "
                       "every later item one place forward, so that positions stay contiguous.");
    return text;
}

// One page's worth of content, varied by `n` so that no two pages are identical text.
void writePageContent(Surface &surface, int n) {
    const QString number = QString::number(n);

    surface.setFont(font("Times New Roman", 14, true));
    surface.ParagraphText(QStringLiteral("Interface IWidget") + number);

    surface.setFont(font("Times New Roman", 10));
    surface.setSpaceAfter(120);
    surface.ParagraphText(prose());
    surface.setSpaceAfter(0);

    // Declaration lines: keywords, names and types in different fonts on one line, as the code
    // highlighter writes them.
    for (int line = 0; line < 8; ++line) {
        surface.setFont(font("Courier New", 9, true));
        surface.setTextColor(0x800000);
        surface.InlineText(QStringLiteral("Function "));
        surface.setFont(font("Courier New", 9));
        surface.setTextColor(0);
        surface.InlineText(QStringLiteral("Item%1_%2(").arg(number).arg(line));
        surface.setFont(font("Courier New", 9, false, true));
        surface.setTextColor(0x008000);
        surface.InlineText(QStringLiteral("ByVal Index As Variant"));
        surface.setFont(font("Courier New", 9));
        surface.setTextColor(0);
        surface.ParagraphText(QStringLiteral(") As IWidgetItem"));
    }

    surface.setFont(font("Arial", 9));
    surface.setIndentLeft(360);
    surface.ParagraphText(prose().left(180 + n % 60));
    surface.setIndentLeft(0);

    surface.setFont(font("Tahoma", 9));
    surface.StartTable();
    QString body;
    for (int row = 0; row < 6; ++row)
        body += QStringLiteral("Member%1\tProperty\t%2\tRead and write; the value the item holds.\r")
                    .arg(row)
                    .arg(0x60020000 + row, 8, 16, QLatin1Char('0'));
    surface.AddTable(QStringLiteral("<2200\t<1400\t>1500\t<4200\r"),
                     QStringLiteral("Name\tKind\tDispatch id\tDescription\r"), body);
    surface.TableCell(TableSetting::FontBold, 0, 1, 0, Surface::LastColumn, true);
    surface.EndTable();

    surface.setFont(font("Verdana", 8, false, true));
    surface.ParagraphText(QStringLiteral("See also: IWidgetItem, IWidgetCollection, Widget") + number);
}

void layoutDocument(Surface &surface, int pages) {
    surface.setHeaderText(QStringLiteral("Widget Library 1.0||Reference"));
    surface.setFooterText(QStringLiteral("|Quillmark|"));
    surface.setTableBorder(1);
    surface.setPageBorder(3);
    surface.StartDocument();
    for (int n = 1; surface.PageCount() < pages; ++n) {
        writePageContent(surface, n);
        if (surface.PageCount() < pages) surface.BreakPage();
    }
    surface.EndDocument();
}

// Laid out once for the output benchmarks; they measure writing only.
const std::vector<Page> &outputDocument() {
    static const std::vector<Page> pages = [] {
        Surface surface;
        layoutDocument(surface, OutputPages);
        return surface.pages();
    }();
    return pages;
}

void setPageRate(benchmark::State &state, std::size_t pagesPerIteration) {
    state.counters["pages/s"] = benchmark::Counter(
        static_cast<double>(pagesPerIteration) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Layout(benchmark::State &state) {
    const int pages = static_cast<int>(state.range(0));
    int laidOut = 0;
    for (auto _ : state) {
        Surface surface;
        layoutDocument(surface, pages);
        laidOut = surface.PageCount();
        benchmark::DoNotOptimize(surface.pages().data());
    }
    state.counters["pages"] = laidOut;
    setPageRate(state, static_cast<std::size_t>(laidOut));
}
BENCHMARK(BM_Layout)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

template <typename Write>
void runOutput(benchmark::State &state, const QString &fileName, Write write,
               const std::vector<Page> &pages = outputDocument()) {
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    for (auto _ : state) {
        if (!write(pages, path)) {
            state.SkipWithError("the output could not be written");
            break;
        }
    }
    state.counters["pages"] = static_cast<double>(pages.size());
    state.counters["bytes"] = static_cast<double>(QFile(path).size());
    setPageRate(state, pages.size());
}

void BM_WritePdf(benchmark::State &state) {
    runOutput(state, QStringLiteral("bench.pdf"), [](const std::vector<Page> &pages, const QString &path) {
        return qm::surface::writePdf(pages, path, QStringLiteral("Surface benchmark"));
    });
}
BENCHMARK(BM_WritePdf)->Unit(benchmark::kMillisecond);

// The same pages with a place to land on every tenth run and a link on every fifth run to a place
// on another page, more than a reference with its cross-links, index and contents has: what
// the outline, the link annotations, the ids and the links cost over the plain output.
const std::vector<Page> &linkedDocument() {
    static const std::vector<Page> pages = [] {
        std::vector<Page> linked = outputDocument();
        std::vector<QString> keys;
        for (std::size_t p = 0; p < linked.size(); ++p) {
            int n = 0;
            for (qm::surface::DrawOp &op : linked[p].ops) {
                auto *run = std::get_if<qm::surface::TextRun>(&op);
                if (!run || ++n % 10 != 0) continue;
                const QString key = QStringLiteral("lib/classes/C%1/m%2").arg(p).arg(n);
                run->firstTarget = static_cast<std::int32_t>(linked[p].targets.size());
                run->targetCount = 1;
                linked[p].targets.push_back(qm::surface::NavTarget{key, key, n == 10 ? 3 : 0, run->x, run->top});
                keys.push_back(key);
            }
        }
        std::size_t next = keys.size() / 2;
        for (Page &page : linked) {
            int n = 0;
            for (qm::surface::DrawOp &op : page.ops)
                if (auto *run = std::get_if<qm::surface::TextRun>(&op); run && ++n % 5 == 0 && !keys.empty())
                    run->link = keys[next++ % keys.size()];
        }
        return linked;
    }();
    return pages;
}

void BM_WritePdfLinked(benchmark::State &state) {
    runOutput(
        state, QStringLiteral("linked.pdf"),
        [](const std::vector<Page> &pages, const QString &path) {
            return qm::surface::writePdf(pages, path, QStringLiteral("Surface benchmark"));
        },
        linkedDocument());
}
BENCHMARK(BM_WritePdfLinked)->Unit(benchmark::kMillisecond);

void BM_WriteHtmlLinked(benchmark::State &state) {
    runOutput(
        state, QStringLiteral("linked.html"),
        [](const std::vector<Page> &pages, const QString &path) { return qm::surface::writeHtml(pages, path); },
        linkedDocument());
}
BENCHMARK(BM_WriteHtmlLinked)->Unit(benchmark::kMillisecond);

void BM_WriteRtf(benchmark::State &state) {
    runOutput(state, QStringLiteral("bench.rtf"),
              [](const std::vector<Page> &pages, const QString &path) { return qm::surface::writeRtf(pages, path); });
}
BENCHMARK(BM_WriteRtf)->Unit(benchmark::kMillisecond);

void BM_WriteHtml(benchmark::State &state) {
    runOutput(state, QStringLiteral("bench.html"), [](const std::vector<Page> &pages, const QString &path) {
        qm::surface::HtmlOptions options;
        options.title = QStringLiteral("Surface benchmark");
        return qm::surface::writeHtml(pages, path, options);
    });
}
BENCHMARK(BM_WriteHtml)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the program does: the aliases before the first font is resolved, so that the benchmark
    // measures the fonts that documents really use.
    if (const auto aliases = qm::surface::installFontAliases(); !aliases)
        std::fprintf(stderr, "%s\n", aliases.error().message.c_str());
    QGuiApplication application(argc, argv);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The finding aids: the index that closes every chapter and the table of contents that closes
// the document, both written as tables through clsGrid.

#include "engine/clsPrint.h"

#include "common/ProcedureTrace.h"
#include "engine/clsGrid.h"
#include "options/OptionModel.h"
#include "output/ExportOutput.h"
#include "output/PrinterSetup.h"
#include "output/RunState.h"

#include "qm/AsciiCase.h"
#include "qm/surface/Surface.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>

namespace qm::engine {

namespace {

constexpr const char *IndexFontCategory = "TOC Text";
constexpr int LeaderDotCount = 1200;
// Dots left off the leader so that the page number still fits on the line.
constexpr long LeaderReserve = 5;

surface::Surface &activePrinter() {
    if (!output::run().ActivePrinter) throw Failure(91, "Object variable or With block variable not set");
    return *output::run().ActivePrinter;
}

// A page number as the contents show it: a whole number without grouping; text that is no
// number is shown as it is.
std::string pageText(const QString &page) {
    bool ok = false;
    const double number = page.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number)) return page.toStdString();
    return std::to_string(std::llround(number));
}

// The text followed by dots, cut to `length` characters.
QString leader(const QString &text, long length) {
    if (length < 0) throw Failure(5, "Invalid procedure call or argument");
    return (text + QString(LeaderDotCount, u'.')).left(length);
}

// Entries of `needs` (sorted) larger than `width`.
std::size_t countAbove(const std::vector<double> &needs, double width) {
    return static_cast<std::size_t>(needs.end() - std::upper_bound(needs.begin(), needs.end(), width));
}

// What the index's texts need of their cells, in twips: the widest page, kind and header, and
// every name and class (sorted).
struct IndexNeeds {
    double page = 0, kind = 0, nameHeader = 0, classHeader = 0;
    std::vector<double> names, classes;
};

IndexNeeds measureIndex(surface::Surface &surface, const std::vector<output::IndexEntry> &entries) {
    const options::clsFont &font = options::Options().Fonts.Item(IndexFontCategory);
    const surface::TextFont saved = surface.font();
    surface::TextFont cells = saved;
    cells.family = QString::fromStdString(font.Name);
    cells.pointSize = font.Size;
    cells.italic = false;
    // One twip more than text and padding: widths are rounded to whole twips on the way.
    const double padding = 2 * surface::Surface::TableCellPadding + 1;
    const auto need = [&](const std::string &text) {
        return surface.MeasureWidth(QString::fromStdString(text)) + padding;
    };
    IndexNeeds needs;
    // The header row is bold, the rows are not.
    cells.bold = true;
    surface.setFont(cells);
    needs.page = need("Page #");
    needs.kind = need("Type");
    needs.nameHeader = need("Name");
    needs.classHeader = need("Class");
    cells.bold = false;
    surface.setFont(cells);
    for (const output::IndexEntry &entry : entries) {
        needs.page = std::max(needs.page, need(entry.page));
        needs.kind = std::max(needs.kind, need(entry.kind));
        needs.names.push_back(need(entry.name));
        needs.classes.push_back(need(entry.className));
    }
    surface.setFont(saved);
    std::sort(needs.names.begin(), needs.names.end());
    std::sort(needs.classes.begin(), needs.classes.end());
    return needs;
}

struct IndexLayout {
    std::vector<std::string> formats;
    // Every header, page and kind on one line, and nine names and classes in ten unbroken.
    bool fits = false;
};

// The index's columns (page, name, kind, class) over `usable` twips, as widths in twips, which
// clsGrid takes as relative widths: the page and the kind as wide as their texts and a gap (the
// gap within a tenth and a fifth of the width), and the rest shared between name and class so
// that as few identifiers as possible break inside their cell: evenly when all fit, else where
// the fewest names and classes are wider than their cell, each column keeping at least a fifth of
// the width.
IndexLayout indexColumns(const IndexNeeds &needs, double usable) {
    constexpr double PageShare = 0.10, KindShare = 0.20, LeastShare = 0.20;
    // The page and kind columns need no more than their texts and a gap that keeps the page
    // number apart from the name; what they leave goes to the identifiers.
    constexpr double Gap = 120;
    const double least = usable * LeastShare;
    double page = std::min(needs.page + Gap, usable * PageShare);
    double kind = std::min(needs.kind + Gap, usable * KindShare);
    // Narrower than its text, a column breaks "Page #" letter by letter: it takes what its text
    // needs from the identifiers while they keep their least share.
    if (std::max(page, needs.page) + std::max(kind, needs.kind) <= usable - 2 * least) {
        page = std::max(page, needs.page);
        kind = std::max(kind, needs.kind);
    }
    const double room = usable - page - kind;
    const auto splits = [&](double name) {
        return countAbove(needs.names, name) + countAbove(needs.classes, room - name);
    };
    double name = room / 2;
    std::size_t fewest = splits(name);
    std::vector<double> candidates{least, room - least};
    for (const double width : needs.names) candidates.push_back(width);
    for (const double width : needs.classes) candidates.push_back(room - width);
    for (const double candidate : candidates) {
        if (candidate < least || candidate > room - least || fewest == 0) continue;
        const std::size_t count = splits(candidate);
        if (count < fewest) {
            fewest = count;
            name = candidate;
        }
    }
    const auto width = [](double twips) { return std::to_string(std::lround(twips)); };
    const std::size_t identifiers = needs.names.size() + needs.classes.size();
    const bool fits = page >= needs.page && kind >= needs.kind && name >= needs.nameHeader &&
                      room - name >= needs.classHeader && fewest * 10 <= identifiers;
    return {{"> " + width(page), width(name), width(kind), width(room - name)}, fits};
}

// The most text columns, up to the page's own, at which the index's columns fit one of them;
// one when they fit none.
int indexColumnCount(const surface::Surface &surface, const IndexNeeds &needs) {
    int columns = std::max(1, surface.Columns());
    while (columns > 1 && !indexColumns(needs, surface.columnWidth(columns) - clsGrid::ColumnMarginTwips).fits)
        --columns;
    return columns;
}

} // namespace

void clsPrint::AddIndexEntry(const std::string &name, const std::string &kind, const QString &target, int onPage) {
    ProcedureTrace trace("clsPrint", "AddIndexEntry");
    runReported(trace, [&] {
        const std::string page =
            std::to_string(output::ReaderPageNumber(onPage > 0 ? onPage : activePrinter().CurrentPage()));
        previewWindow().lvwMembers.Add({output::run().CurrentClassName, name, kind, page, target});
    });
}

void clsPrint::OutputIndex() {
    ProcedureTrace trace("clsPrint", "OutputIndex");
    runReported(trace, [&] {
        if (output::run().CancelRequested != 0) return;
        output::run().DocumentSection = output::SectionIndex;

        output::PreviewWindow &preview = previewWindow();
        output::IndexProgressWindow &progress = preview.indexProgress;
        progress.Show();
        progress.setMessage("Generating Index");
        const std::vector<output::IndexEntry> &entries = preview.lvwMembers.rows();
        output::StartBarProgress(progress.bar, static_cast<std::int32_t>(entries.size()));
        indexRowCounter = 1;

        trace.Stage("Initialise grid");
        surface::Surface &surface = activePrinter();
        clsGrid grid;
        grid.Initialise(surface);
        output::DefineTextStyles();
        // Where the index's columns cannot fit one of the page's columns, the index has pages of
        // fewer columns of its own; the document goes on in its own count after it.
        const IndexNeeds needs = measureIndex(surface, entries);
        const int documentColumns = surface.Columns();
        const int columns = indexColumnCount(surface, needs);
        if (columns < documentColumns) {
            NewPageOrColumn(1);
            surface.setColumns(columns);
        }
        trace.Stage("Set Columns");
        surface.LoadTextArea();
        grid.SetColumns(
            indexColumns(needs, surface.RectRight() - surface.RectLeft() - clsGrid::ColumnMarginTwips).formats);
        trace.Stage("Set Header");
        grid.SetHeader({"Page #", "Name", "Type", "Class"});

        NewPageOrColumn(0);
        markTarget(activePrinter(), targets_.sectionKey(ChapterSection::Index), "Index", 2);
        // The RTF header of the index's pages is the index's own, as their printed header is.
        output::SetExportRtfHeader(activePrinter());
        PrintHeading(1, "Index", 2);

        trace.Stage(std::string("Set fonts for ") + IndexFontCategory);
        const options::clsFont &font = options::Options().Fonts.Item(IndexFontCategory);
        output::SetFont(font.Name, font.Size, font.Color, true, false, false);

        std::vector<const output::IndexEntry *> sorted;
        sorted.reserve(entries.size());
        for (const output::IndexEntry &entry : entries) sorted.push_back(&entry);
        std::stable_sort(sorted.begin(), sorted.end(), [](const output::IndexEntry *a, const output::IndexEntry *b) {
            return lessIgnoringAsciiCase(a->name, b->name);
        });

        for (const output::IndexEntry *entry : sorted) {
            grid.AddColumns({entry->page, entry->name, entry->kind, entry->className});
            grid.LinkLastRow(entry->target);
            ++indexRowCounter;
            output::SetBarProgress(progress.bar, indexRowCounter);
            // Showing the word lets the Cancel button be seen; the row just added stays.
            progress.setWordLine("Indexing " + entry->name);
            if (output::run().CancelRequested != 0) break;
        }

        grid.PrintGrid(IndexFontCategory, 1);

        output::EndBarProgress(progress.bar);
        output::DefineTextStyles();
        if (columns < documentColumns) {
            NewPageOrColumn(1);
            surface.setColumns(documentColumns);
        }
        preview.PrepareNewPage();
        progress.Hide();
    });
}

void clsPrint::PrintTOC() {
    ProcedureTrace trace("clsPrint", "PrintTOC");
    runReported(trace, [&] {
        if (!options::Options().PrintToc) return;
        surface::Surface &surface = activePrinter();

        output::DefineTextStyles();
        output::run().DocumentSection = output::SectionContents;
        NewPageOrColumn(1);
        surface.setColumns(1);
        surface.setFooterText(QString());
        surface.setHeaderText(QString());
        surface.setExportRtfHeader(QString()); // nor a header of the last class in the RTF

        trace.Stage("Initialise grid");
        clsGrid grid;
        grid.Initialise(surface);
        trace.Stage("Set Columns");
        grid.SetColumns({"95"});

        output::SetFont("Microsoft Sans Serif", 14, 0, true, false, false);
        markTarget(surface, QLatin1String(DocumentTargets::ContentsKey), "Table of Contents", 1);
        surface.setOutlineLevel(1);
        PrintParagraph("Table of Contents");
        surface.setOutlineLevel(0);

        QString previousComponent;
        long length = 0; // of the current component's line before its page number
        for (std::size_t n = 0; n < contentsEntries_.size(); ++n) {
            const std::string &entry = contentsEntries_[n];
            if (entry.empty()) continue;
            trace.Stage("Contents entry " + entry);
            const QStringList parts = QString::fromStdString(entry).split(u'\t');
            if (parts.size() < 3) throw Failure(9, "Subscript out of range");
            const QString &component = parts[0];
            const QString &className = parts[1];
            const std::string page = pageText(parts[2]);
            const QString classKey = n < contentsTargets_.size() ? contentsTargets_[n] : QString();
            // The component's own key is the class key without its last two parts.
            const QString componentKey = classKey.section(u'/', 0, -3);

            if (component != previousComponent) {
                surface.LoadTextArea();
                output::SetFonts(IndexFontCategory);
                // The leader is measured against the text width of the contents' one table
                // cell, not the whole column: measured against the column, the cell's margin and
                // padding took up the room kept for the page number, which then wrapped onto a
                // line of its own.
                const double cellText = surface.RectRight() - surface.RectLeft() - clsGrid::ColumnMarginTwips -
                                        2 * surface::Surface::TableCellPadding;
                const double dots = cellText / surface.MeasureWidth(QStringLiteral("."));
                if (!std::isfinite(dots) || std::fabs(dots) > 1e9) throw Failure(6, "Overflow");
                const QString componentLeader = leader(component, std::lrint(dots) - LeaderReserve);
                length = static_cast<long>(componentLeader.size());
                grid.AddColumns({componentLeader.toStdString() + page});
                grid.LinkLastRow(componentKey);
                previousComponent = component;
            }
            grid.AddColumns({leader(QStringLiteral("    ") + className, length).toStdString() + page});
            grid.LinkLastRow(classKey);
        }

        grid.PrintGrid(IndexFontCategory, 1);
    });
}

} // namespace qm::engine

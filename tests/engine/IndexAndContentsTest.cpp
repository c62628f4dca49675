// The index that closes a chapter and the table of contents that closes the document, read back
// from the surface's pages.

#include "DocumentFixture.h"

#include <QString>

namespace qm::engine::testing {
namespace {

using Cells = std::vector<std::string>;

// One AddIndexEntry call. The class travels apart from the other two fields, because the engine
// takes it from the run state and not as an argument.
struct Entry {
    std::string className;
    std::string name;
    std::string kind;
};

class IndexAndContentsTest : public DocumentFixture {
protected:
    // Tests derived from this fixture begin with the document already started, so an override has
    // to call this one before its own steps.
    void SetUp() override {
        DocumentFixture::SetUp();
        startDocument();
    }

    // Records entries in the order given, which lets a test hand them over unsorted and leave the
    // ordering to OutputIndex. CurrentClassName still holds the last entry's class afterwards.
    void addEntries(const std::vector<Entry> &entries) {
        for (const Entry &entry : entries) {
            // Has to come before AddIndexEntry, which stores whatever class is current at the time
            // of the call.
            output::run().CurrentClassName = entry.className;
            engine.AddIndexEntry(entry.name, entry.kind);
        }
    }

    // The output lines after the one that reads `title`, each as its runs (one per table cell).
    std::vector<std::vector<surface::TextRun>> linesAfter(const std::string &title) const {
        std::vector<std::vector<surface::TextRun>> lines;
        // Kept across pages, so once the title is met the lines of later pages are collected too.
        bool found = false;
        for (const surface::Page &page : surface.pages()) {
            // Grouping starts afresh on each page; otherwise the first run of a page could join
            // the previous page's last line when both have the same top.
            std::vector<std::vector<surface::TextRun>> pageLines;
            for (const surface::TextRun &run : surface::testing::textRuns(page)) {
                // A line is a stretch of neighbouring runs with exactly the same top, so the
                // result depends on the order in which textRuns delivers them. The empty check
                // comes first because back() needs an element.
                if (pageLines.empty() || pageLines.back().front().top != run.top) pageLines.emplace_back();
                pageLines.back().push_back(run);
            }
            for (auto &line : pageLines) {
                // The title line itself turns `found` on but is not collected, so the result
                // starts with the line below it. Moving is possible because pageLines is dropped
                // at the end of this page.
                if (found) lines.push_back(std::move(line));
                else found = joined(line) == title;
            }
        }
        // Does not stop the test: a missing title gives an empty result, so callers that index
        // into the lines assert the size themselves.
        EXPECT_TRUE(found) << "no line reads " << title;
        return lines;
    }
    // Reduces each line to its cell texts. A cell without text adds no run, so an entry with an
    // empty class comes back as three cells instead of four.
    std::vector<Cells> rowsAfter(const std::string &title) const {
        std::vector<Cells> rows;
        for (const auto &line : linesAfter(title)) {
            rows.emplace_back();
            for (const surface::TextRun &run : line) rows.back().push_back(run.text.toStdString());
        }
        return rows;
    }
    // Runs are joined without a separator, so a line reads the same however many runs it was drawn
    // in.
    static std::string joined(const std::vector<surface::TextRun> &line) {
        std::string text;
        for (const surface::TextRun &run : line) text += run.text.toStdString();
        return text;
    }
};

const Cells IndexHeader{"Page #", "Name", "Type", "Class"};

// ---- Index ----

struct IndexCase {
    // Becomes the suffix of the test's name, so it must be unique among the cases and made of
    // characters GoogleTest accepts there.
    const char *name;
    std::vector<Entry> entries;
    // Rows expected below the header, in printed order; the test puts IndexHeader in front itself.
    std::vector<Cells> bodyRows;
};

// The base fixture already is a GoogleTest test class, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class IndexRowsTest : public IndexAndContentsTest, public ::testing::WithParamInterface<IndexCase> {};

// Comparing the whole list catches extra, missing and misplaced rows alike. With no entries, the
// heading and header row are still expected.
TEST_P(IndexRowsTest, HeadingHeaderRowAndRowsByName) {
    addEntries(GetParam().entries);
    engine.OutputIndex();

    std::vector<Cells> expected{IndexHeader};
    expected.insert(expected.end(), GetParam().bodyRows.begin(), GetParam().bodyRows.end());
    EXPECT_EQ(rowsAfter("Index"), expected);
    EXPECT_TRUE(reports.empty());
}

// In the sorting case zeta, Caption, beta, Alpha must come out as Alpha, beta, Caption, zeta,
// where a plain character-code sort would put Caption ahead of beta. In the last case Form's
// Caption stays ahead of Button's caption, so names that differ only in case are neither merged
// nor ordered by class.
INSTANTIATE_TEST_SUITE_P(
    Entries, IndexRowsTest,
    ::testing::Values(
        IndexCase{"NothingDocumented", {}, {}},
        IndexCase{"SortedWithoutRegardToCase",
                  {{"Form", "zeta", "Property"},
                   {"Form", "Caption", "Property"},
                   {"", "beta", "Enum Member"},
                   {"Form", "Alpha", "Method"}},
                  {{"1", "Alpha", "Method", "Form"},
                   {"1", "beta", "Enum Member"},
                   {"1", "Caption", "Property", "Form"},
                   {"1", "zeta", "Property", "Form"}}},
        // Identifiers wider than an even share of the row, that still fit beside each other:
        // neither breaks inside its cell.
        IndexCase{"LongNameKeepsOneCell",
                  {{"Form", "AnIdentifierFarLongerThanAThirdOfTheRowLeavesItsCellWholeAndUnbroken", "Method"}},
                  {{"1", "AnIdentifierFarLongerThanAThirdOfTheRowLeavesItsCellWholeAndUnbroken", "Method", "Form"}}},
        IndexCase{"LongNameAndLongClassShareTheRow",
                  {{"FreeThreadedDocumentWithAVeryLongClassNameForTheIndex26",
                    "createProcessingInstructionNodeWithItsOwnLongMethodName", "Method"}},
                  {{"1", "createProcessingInstructionNodeWithItsOwnLongMethodName", "Method",
                    "FreeThreadedDocumentWithAVeryLongClassNameForTheIndex26"}}},
        IndexCase{"EqualNamesBothKept",
                  {{"Form", "Caption", "Property"}, {"Button", "Top", "Property"}, {"Button", "caption", "Property"}},
                  {{"1", "Caption", "Property", "Form"},
                   {"1", "caption", "Property", "Button"},
                   {"1", "Top", "Property", "Button"}}}),
    [](const auto &row) { return std::string(row.param.name); });

// However many text columns the pages have, the index's header and rows keep each cell on one
// line: where its columns cannot fit one page column, the index has pages of fewer columns, and
// the document goes on in its own count after it.
class IndexColumnsTest : public IndexAndContentsTest, public ::testing::WithParamInterface<int> {};

TEST_P(IndexColumnsTest, EveryCellKeepsOneLine) {
    const int columns = GetParam();
    surface.setColumns(columns);
    // Puts text on page 1 before the entries are recorded, so every row must show page 1 even
    // though the index itself lands on a later page.
    surface.ParagraphText(QStringLiteral("The chapter before the index"));
    addEntries({{"GalleryEvents", "PictureRemoved", "Method"},
                {"Album", "ThumbnailMedium", "Enum Member"},
                {"Pictures", "Item", "Property"},
                {"Gallery", "SlideshowInterval", "Property"},
                {"GalleryEvents", "BeforeSave", "Event"}});
    engine.OutputIndex();

    EXPECT_EQ(rowsAfter("Index"), (std::vector<Cells>{IndexHeader,
                                                      {"1", "BeforeSave", "Event", "GalleryEvents"},
                                                      {"1", "Item", "Property", "Pictures"},
                                                      {"1", "PictureRemoved", "Method", "GalleryEvents"},
                                                      {"1", "SlideshowInterval", "Property", "Gallery"},
                                                      {"1", "ThumbnailMedium", "Enum Member", "Album"}}));
    EXPECT_TRUE(reports.empty());
    const std::vector<surface::Page> &pages = surface.pages();
    // Stops the test here on a single page, since size() - 2 is unsigned and would wrap around.
    ASSERT_GE(pages.size(), 2u);
    // The last page is the one opened after the index with the document's own column count, so the
    // page before it belongs to the index.
    const int indexColumns = pages[pages.size() - 2].geometry.columns;
    // For three columns this is the sole bound: the index may keep three or use fewer.
    EXPECT_LE(indexColumns, columns);
    // Two columns hold these rows as they are; at four and five they could not.
    if (columns <= 2) {
        EXPECT_EQ(indexColumns, columns);
    } else if (columns >= 4) {
        EXPECT_LT(indexColumns, columns);
    }
    EXPECT_EQ(pages.back().geometry.columns, columns);
    // The setting for pages still to come must be restored as well, not just the geometry of the
    // page already open.
    EXPECT_EQ(surface.Columns(), columns);
}

// Names the cases by their value, such as 3Columns, instead of by their position in the list.
INSTANTIATE_TEST_SUITE_P(Columns, IndexColumnsTest, ::testing::Values(1, 2, 3, 4, 5),
                         [](const auto &row) { return std::to_string(row.param) + "Columns"; });

// The document starts on page 1, so two breaks put the entry on page 3, although nothing was
// written on the pages before.
TEST_F(IndexAndContentsTest, IndexEntryRecordsClassKindAndPage) {
    surface.BreakPage();
    surface.BreakPage();
    output::run().CurrentClassName = "Form";
    engine.AddIndexEntry("Caption", "Property");

    ASSERT_EQ(preview.lvwMembers.Count(), 1u);
    const output::IndexEntry &row = preview.lvwMembers.rows().front();
    EXPECT_EQ(row.className, "Form");
    EXPECT_EQ(row.name, "Caption");
    EXPECT_EQ(row.kind, "Property");
    EXPECT_EQ(row.page, "3");
}

// Without a surface there is no page to record, so the entry is dropped and a single report takes
// its place.
TEST_F(IndexAndContentsTest, IndexEntryWithoutSurfaceIsReported) {
    output::run().ActivePrinter = nullptr;
    engine.AddIndexEntry("Caption", "Property");
    EXPECT_EQ(preview.lvwMembers.Count(), 0u);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].procedure, "AddIndexEntry");
    EXPECT_EQ(reports[0].number, 91);
}

TEST_F(IndexAndContentsTest, HeaderRowBoldBodyRowsNot) {
    addEntries({{"Form", "Caption", "Property"}});
    engine.OutputIndex();

    const auto lines = linesAfter("Index");
    // One header plus one body row; front() below also relies on the list not being empty.
    ASSERT_EQ(lines.size(), 2u);
    const options::clsFont &font = options::Options().Fonts.Item("TOC Text");
    for (const auto &line : lines)
        for (const surface::TextRun &run : line) {
            EXPECT_EQ(run.font.family.toStdString(), font.Name);
            EXPECT_EQ(run.font.pointSize, font.Size);
            // Compares addresses to recognise the header line, which works because the loop takes
            // each line by reference; a copy would match nothing.
            EXPECT_EQ(run.font.bold, &line == &lines.front()) << run.text.toStdString();
        }
}

TEST_F(IndexAndContentsTest, ProgressWindowFollowsTheRowsAndCloses) {
    addEntries({{"Form", "b", "Method"}, {"Form", "a", "Method"}});
    std::vector<std::string> wordLines;
    bool shownWhileIndexing = false;
    preview.indexProgress.changed = [&] {
        const std::string &word = preview.indexProgress.wordLine;
        // The callback also fires for changes that leave the word line as it was, so blanks and
        // immediate repeats are skipped and each row is noted once.
        if (word.empty() || (!wordLines.empty() && wordLines.back() == word)) return;
        wordLines.push_back(word);
        // Overwritten at each new word line, so the check below sees the state at the last row.
        shownWhileIndexing = preview.indexProgress.visible && preview.indexProgress.bar.visible;
    };
    engine.OutputIndex();

    // The entries went in as b, a; the progress lines follow the sorted order, so sorting comes
    // before the rows are gathered.
    EXPECT_EQ(wordLines, (std::vector<std::string>{"Indexing a", "Indexing b"}));
    EXPECT_TRUE(shownWhileIndexing);
    EXPECT_EQ(preview.indexProgress.message, "Generating Index");
    // One more than the two entries, and the row counter finishes on the same value.
    EXPECT_EQ(preview.indexProgress.bar.maximum, 3);
    EXPECT_EQ(engine.indexRowCounter, 3);
    EXPECT_FALSE(preview.indexProgress.bar.visible);
    EXPECT_FALSE(preview.indexProgress.visible);
    EXPECT_EQ(output::run().DocumentSection, output::SectionIndex);
}

TEST_F(IndexAndContentsTest, CancelDuringIndexingKeepsTheRowsGathered) {
    addEntries({{"Form", "zeta", "Property"}, {"Form", "beta", "Method"}, {"Form", "Alpha", "Method"}});
    preview.indexProgress.changed = [&] {
        // Cancels at the second of three sorted rows. The row in hand is still finished, so Alpha
        // and beta are printed and zeta is left out.
        if (preview.indexProgress.wordLine == "Indexing beta") output::run().CancelRequested = output::CancelFlagSet;
    };
    engine.OutputIndex();

    EXPECT_EQ(rowsAfter("Index"),
              (std::vector<Cells>{IndexHeader, {"1", "Alpha", "Method", "Form"}, {"1", "beta", "Method", "Form"}}));
    EXPECT_FALSE(preview.indexProgress.visible);
}

// A cancel set beforehand suppresses the whole index, heading included, and leaves the document
// section unchanged, unlike a cancel that arrives while rows are being gathered.
TEST_F(IndexAndContentsTest, NoIndexOnceCancelled) {
    addEntries({{"Form", "Caption", "Property"}});
    output::run().CancelRequested = output::CancelFlagSet;
    engine.OutputIndex();

    EXPECT_TRUE(documentLines().empty());
    EXPECT_FALSE(preview.indexProgress.visible);
    EXPECT_NE(output::run().DocumentSection, output::SectionIndex);
}

// ---- Contents ----

class ContentsTest : public IndexAndContentsTest {
protected:
    // PrintTOC writes nothing while this option is off, so it is switched on for every contents
    // test.
    void SetUp() override {
        IndexAndContentsTest::SetUp();
        options::Options().PrintToc = true;
    }
    std::vector<std::string> contentsLines() {
        std::vector<std::string> lines;
        for (const auto &line : linesAfter("Table of Contents")) lines.push_back(joined(line));
        return lines;
    }
    // The dot leader the contents give a line of this width.
    static std::size_t dotsBefore(const std::string &line, const std::string &page) {
        EXPECT_TRUE(line.ends_with(page)) << line;
        // Counts everything ahead of the page number, indent and name as well as dots: a line of
        // 80 characters ending in 12 gives 78.
        return line.size() - page.size();
    }
};

TEST_F(ContentsTest, ComponentAndClassLinesLineUpBeforeTheirPages) {
    // Each entry is component, class and page, separated by tabs. The blank one is skipped, and
    // the three classes under two components make five lines, each component taking the page of
    // its first class: 3 and 12.
    engine.contentsEntries() = {"Shapes (1.0)\tCircle\t3", "Shapes (1.0)\tSquare\t5", "", "Grid (2.1)\tCell\t12"};
    engine.PrintTOC();

    const std::vector<std::string> lines = contentsLines();
    ASSERT_EQ(lines.size(), 5u);
    // The dot closing each start shows that the leader follows the name directly; class lines are
    // indented by four spaces.
    const std::vector<std::pair<std::string, std::string>> starts{
        {"Shapes (1.0).", "3"}, {"    Circle.", "3"}, {"    Square.", "5"}, {"Grid (2.1).", "12"}, {"    Cell.", "12"}};
    // The first line sets the measure; equal widths mean that one-digit and two-digit pages begin
    // at the same character position.
    const std::size_t width = dotsBefore(lines[0], "3");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].starts_with(starts[i].first)) << lines[i];
        EXPECT_EQ(dotsBefore(lines[i], starts[i].second), width) << lines[i];
    }
    EXPECT_TRUE(reports.empty());
}

TEST_F(ContentsTest, LongClassNameIsCutAndKeepsItsPage) {
    const std::string longName(400, 'W');
    engine.contentsEntries() = {"Shapes (1.0)\t" + longName + "\t7"};
    engine.PrintTOC();

    const std::vector<std::string> lines = contentsLines();
    ASSERT_EQ(lines.size(), 2u);
    const std::size_t width = dotsBefore(lines[0], "7");
    // The indent takes four characters of the width and the cut name fills the rest, leaving no
    // room for dots. With a width of 80, 76 letters would remain before the 7.
    EXPECT_EQ(lines[1], "    " + longName.substr(0, width - 4) + "7");
}

TEST_F(ContentsTest, TitleInItsOwnFontOnAFreshPage) {
    // Occupies page 1, so the contents have to open page 2 instead of continuing below the text.
    surface.ParagraphText(QStringLiteral("chapter text"));
    engine.contentsEntries() = {"Shapes (1.0)\tCircle\t3"};
    engine.PrintTOC();

    ASSERT_EQ(surface.PageCount(), 2);
    const std::vector<surface::TextRun> runs = surface::testing::textRuns(surface.page(2));
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs[0].text, QStringLiteral("Table of Contents"));
    EXPECT_EQ(runs[0].font.family, QStringLiteral("Microsoft Sans Serif"));
    EXPECT_EQ(runs[0].font.pointSize, 14);
    EXPECT_TRUE(runs[0].font.bold);
    EXPECT_EQ(runs[0].color, 0u);
    EXPECT_EQ(output::run().DocumentSection, output::SectionContents);
    EXPECT_TRUE(surface.HeaderText().isEmpty());
    EXPECT_TRUE(surface.FooterText().isEmpty());
}

// Blank entries produce no lines and no error report, but the title is still printed.
TEST_F(ContentsTest, NoClassesGiveTitleAndEmptyTable) {
    engine.contentsEntries() = {"", ""};
    engine.PrintTOC();
    EXPECT_EQ(documentLines(), std::vector<std::string>{"Table of Contents"});
    EXPECT_TRUE(reports.empty());
}

// The option outweighs the entries: even with a class to list, no title appears and the document
// section does not change.
TEST_F(ContentsTest, NothingWhenNotAskedFor) {
    options::Options().PrintToc = false;
    engine.contentsEntries() = {"Shapes (1.0)\tCircle\t3"};
    engine.PrintTOC();
    EXPECT_TRUE(documentLines().empty());
    EXPECT_NE(output::run().DocumentSection, output::SectionContents);
}

} // namespace
} // namespace qm::engine::testing

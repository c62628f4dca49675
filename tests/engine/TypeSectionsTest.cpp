/*
 * Runs the enumeration, record and class sections of the document engine over a small type library
 * and compares what they leave behind: drawn lines, index rows, contents entries, progress bars
 * and error reports. A section test fills preview.lstTypeInfos, calls one Output method and then
 * reads the surface or the preview. The engine, surface, preview and reports belong to the fixture
 * and keep their state through a test, so a test that runs several sections clears the type list
 * between them. The cancelling tests hook preview.progress.changed, which fires while a section is
 * at work, to set the cancel flag at a chosen progress line.
 */
#include "DocumentFixture.h"
#include "RowName.h"

#include <QFile>

#include <algorithm>
#include <map>

namespace {

using qm::engine::clsPrint;
using qm::engine::testing::DocumentFixture;
using Lines = std::vector<std::string>;
namespace output = qm::output;

// Expected directly after "GUID:", because layout() strips the blanks and tabs from that line.
constexpr const char *SettingsGuid = "{7E570131-0000-4000-8000-000000000000}";

// Turns what the engine drew and indexed into plain strings, so that a test can state a whole
// section as one list and a failure prints both lists.
class TypeSections : public DocumentFixture {
protected:
    void SetUp() override {
        DocumentFixture::SetUp();
        // The sections of enumerations, records and classes alone; InterfaceSectionTest has what
        // documenting every type adds to them.
        qm::options::Options().DocumentAllTypes = false;
        // A fatal failure here leaves SetUp at once and the test body is not run, so neither
        // startDocument() nor list() works without an open library.
        ASSERT_TRUE(openLibrary("prototypes.tlb"));
        startDocument();
    }

    // A section finds a type by the search key stored beside its name, so the library must be
    // open, and must be the one the test means to print, before this is called. The order of the
    // names does not matter to the output of several types: the sections write them in name order.
    void list(const Lines &names) {
        for (const std::string &name : names)
            preview.lstTypeInfos.AddItem(name, engine.currentLibrary()->SearchKeyOfType(name));
    }

    // Every output line in drawing order, with "---" for a separator.
    Lines layout() const {
        Lines out;
        // True while the last op taken was text. Together with top it decides whether a run goes
        // on with the current line or begins a new one.
        bool continues = false;
        double top = 0;
        for (const qm::surface::Page &page : surface.pages())
            for (const qm::surface::DrawOp &op : page.ops) {
                // Only a horizontal rule counts as a separator. A line in another direction adds
                // nothing, yet it too ends the text line before it.
                if (const auto *line = std::get_if<qm::surface::LineOp>(&op)) {
                    if (line->y1 == line->y2) out.emplace_back("---");
                    continues = false;
                    continue;
                }
                // std::get throws for an op that is neither a line nor a text run, so a new kind
                // of op makes the tests fail instead of being passed over.
                const auto &run = std::get<qm::surface::TextRun>(op);
                // The mark is dropped before continues and top are touched, so it neither opens a
                // line nor changes the height the next run is compared with.
                if (run.text == QStringLiteral("\u00BB")) continue;
                // One printed line may be drawn as several runs that share the same top. Runs at
                // 100, 100 and 300 give two strings, the first joined from two runs.
                if (!continues || run.top != top) out.emplace_back();
                out.back() += run.text.toStdString();
                // Where the TAB of the GUID line takes the text is the surface's business.
                if (out.back().rfind("GUID:", 0) == 0)
                    std::erase_if(out.back(), [](char c) { return c == ' ' || c == '\t'; });
                continues = true;
                top = run.top;
            }
        return out;
    }

    // "kind:name" of every index row, in the order written.
    Lines indexRows() const {
        Lines rows;
        for (const auto &row : preview.lvwMembers.rows()) rows.push_back(row.kind + ":" + row.name);
        return rows;
    }

    // Level 1 counts the types of a section, level 2 the members of the class being written. The
    // level is not checked against the number of bars.
    const output::ProgressBar &bar(int level) const { return preview.progress.bars[static_cast<std::size_t>(level)]; }
};

// ---- document structure ----

TEST_F(TypeSections, ClassWritesHeadingGuidPropertiesThenMethods) {
    list({"Settings"});
    engine.OutputClasses();
    // Members keep an order that is not alphabetic (Version, Count, Name), unlike classes, which
    // are sorted by name. Name can only be read, so its declaration says Get and not Get/Let. The
    // second separator parts the two member lists and is there because this class has both.
    EXPECT_EQ(layout(),
              (Lines{"Class Name: Settings", std::string("GUID:") + SettingsGuid, "---", "Properties", "Version",
                     "Version, as a property written with methods", "Property Get/Let Version As Long", "Count",
                     "Property Get/Let Count As Long", "Name", "Property Get Name As String", "---", "Methods", "Save",
                     "Saves the settings", "Method Save (ByVal Path As String)", "Lookup", "Looks a setting up",
                     "Method Lookup (ByVal Key As String) AS Variant"}));
    EXPECT_TRUE(reports.empty());
}

// The expected lines are only the beginning of the output, so a row may stop before the class
// does.
struct ClassShapeCase {
    const char *name;
    const char *className;
    Lines expected;
};

class ClassSectionShapes : public TypeSections, public ::testing::WithParamInterface<ClassShapeCase> {};

// RawThing has more methods than its row lists, Fill among them, which is why the beginning is
// compared and not the whole layout.
TEST_P(ClassSectionShapes, WriteOnlyTheListsTheyHave) {
    list({GetParam().className});
    engine.OutputClasses();
    const Lines lines = layout();
    const Lines &expected = GetParam().expected;
    // This has to be fatal: std::equal gets no end for its second range and would read past a
    // layout shorter than the expected lines.
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), lines.begin())) << ::testing::PrintToString(lines);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Properties"), 0);
    // The one separator is that under the heading. A class with one list or none has nothing to
    // part, so no second one is drawn.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "---"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Prototypes, ClassSectionShapes,
    ::testing::Values(ClassShapeCase{"without_members",
                                     "Empty",
                                     {"Class Name: Empty", "GUID:{7E570132-0000-4000-8000-000000000000}", "---"}},
                      ClassShapeCase{"only_methods",
                                     "RawThing",
                                     {"Class Name: RawThing", "GUID:{7E570133-0000-4000-8000-000000000000}", "---",
                                      "Methods", "Length", "Returns a long directly, not through an HRESULT",
                                      "Method Length As Long"}}),
    qm::tests::RowName());

TEST_F(TypeSections, ClassesFollowTheListEachOnAFreshPage) {
    // Set before the section runs, because each contents entry begins with the component's name.
    output::run().CurrentComponentName = "Prototypes (1.2)";
    list({"Settings", "Empty", "RawThing"});
    engine.OutputClasses();
    // An entry is component, class and page, parted by tabs. Settings was listed first but comes
    // last by name, so it stands on page 3.
    EXPECT_EQ(engine.contentsEntries(),
              (Lines{"Prototypes (1.2)\tEmpty\t1", "Prototypes (1.2)\tRawThing\t2", "Prototypes (1.2)\tSettings\t3"}));
    // The run state keeps the class written last, not the one listed last.
    EXPECT_EQ(output::run().CurrentClassName, "Settings");
    ASSERT_EQ(surface.pages().size(), 3u);
}

// The right section of each page's header, with "{Class Name}" there.
Lines classHeaders(const qm::surface::Surface &surface) {
    Lines headers;
    // QString::section counts fields from 0 and without an end takes all that is left, so
    // "a|b|Settings" gives "Settings".
    for (const qm::surface::Page &page : surface.pages())
        headers.push_back(page.header.text.section(u'|', 2).toStdString());
    return headers;
}

// Columns and page height together decide how many classes share a page and whether one runs over
// to the next, and so how many headers there are.
struct RunningHeaderCase {
    const char *name;
    int columns;
    double pageHeight;
    Lines classes;
    Lines headers; // per page
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so a failing row
// shows its name and not the bytes of the struct.
void PrintTo(const RunningHeaderCase &row, std::ostream *out) { *out << row.name; }

class RunningHeaders : public TypeSections, public ::testing::WithParamInterface<RunningHeaderCase> {};

// A page's header names the class on it: the one continued from the page before, or the last
// that begins on it; never one that begins only on the next page.
TEST_P(RunningHeaders, NameTheClassOnThePage) {
    const RunningHeaderCase &row = GetParam();
    // The right part is the third field of the header text, the one classHeaders() reads. It is
    // set before any class is written, as are the columns and the height.
    qm::options::Options().HeaderCodes.Item("Header Codes").Right = "{Class Name}";
    surface.setColumns(row.columns);
    surface.setPageHeight(row.pageHeight);
    list(row.classes);
    engine.OutputClasses();
    EXPECT_EQ(classHeaders(surface), row.headers);
}

// A height of 15840 holds each of these classes whole. At 5000 Settings does not fit, so two
// classes fill three pages and the continued page must repeat its name.
INSTANTIATE_TEST_SUITE_P(
    Prototypes, RunningHeaders,
    ::testing::Values(
        // Listed in name order: Empty, RawThing, Settings, each on a page of its own.
        RunningHeaderCase{
            "a class on each page", 1, 15840, {"Settings", "Empty", "RawThing"}, {"Empty", "RawThing", "Settings"}},
        // Empty in the first column, RawThing in the second: the page names RawThing.
        RunningHeaderCase{"two classes on one page", 2, 15840, {"Empty", "RawThing"}, {"RawThing"}},
        RunningHeaderCase{
            "a class continued on the next page", 1, 5000, {"Empty", "Settings"}, {"Empty", "Settings", "Settings"}}),
    qm::tests::RowName());

// Enumerations come in name order, so NegativeEnum precedes SizeEnum although it was listed
// second. Their members are not sorted, neither by name nor by value: Negative = -2 stays last.
// All blocks share one heading and one closing separator.
TEST_F(TypeSections, EnumsWriteEachEnumerationAsABlock) {
    engine.PrintParagraph("Chapter");
    list({"SizeEnum", "NegativeEnum"});
    engine.OutputEnums();
    EXPECT_EQ(layout(),
              (Lines{"Chapter", "---", "Enums", "NegativeEnum", "'Negative values'", "Public Enum NegativeEnum",
                     "     MinusOne = -1", "     MinusHundredMillion = -100000000", "     MinLong = -2147483648",
                     "End Enum", "SizeEnum", "'Sizes a widget can take'", "Public Enum SizeEnum", "     Small = 1",
                     "     Medium = 3", "     Large = 5", "     Negative = -2", "End Enum", "---"}));
}

// OutputEnums draws its separator above the heading and OutputRecords below it; the text printed
// first makes that order visible. A record has no name line of its own, only its description and
// its declaration.
TEST_F(TypeSections, RecordsWriteHeadingBeforeSeparator) {
    engine.PrintParagraph("Chapter");
    list({"Point"});
    engine.OutputRecords();
    EXPECT_EQ(layout(), (Lines{"Chapter", "Types", "---", "'A point in widget coordinates'", "Public Type Point",
                               "     x As Long", "     y As Long", "End Type", "---"}));
}

// The section is a pointer to member, so one test body can call different Output methods on the
// fixture's engine.
struct EmptySectionCase {
    const char *name;
    void (clsPrint::*section)();
    const char *typeName;
    Lines expected;
};

class TypeSectionsOfOtherKinds : public TypeSections, public ::testing::WithParamInterface<EmptySectionCase> {};

// A listed type of the wrong kind is passed over: it gets no text, no index row and no report,
// while the section's frame is still written.
TEST_P(TypeSectionsOfOtherKinds, WriteOnlyHeadingAndSeparators) {
    engine.PrintParagraph("Chapter");
    list({GetParam().typeName});
    (engine.*GetParam().section)();
    EXPECT_EQ(layout(), GetParam().expected);
    EXPECT_TRUE(preview.lvwMembers.rows().empty());
    EXPECT_TRUE(reports.empty());
}

// With nothing between them, the separator under the "Types" heading and the closing one stand
// next to each other.
INSTANTIATE_TEST_SUITE_P(
    Prototypes, TypeSectionsOfOtherKinds,
    ::testing::Values(
        EmptySectionCase{"module_in_enums", &clsPrint::OutputEnums, "Limits", {"Chapter", "---", "Enums", "---"}},
        EmptySectionCase{"class_in_records", &clsPrint::OutputRecords, "Widget", {"Chapter", "Types", "---", "---"}}),
    qm::tests::RowName());

TEST_F(TypeSections, RecordFieldOfUnnamedTypeShowsItsNumber) {
    // Port is the library's only USHORT; its inline type word becomes one no name stands for.
    QFile file(QStringLiteral(QM_FIXTURE_DIR "/typelib/prototypes.tlb"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    // The lengths are given because the bytes contain a zero, at which a plain C string would end.
    // Both patterns are four bytes long, so the replacement moves nothing else in the image.
    const QByteArray ushort("\x12\x00\x12\x80", 4), record("\x24\x00\x24\x80", 4);
    const auto at = bytes.indexOf(ushort);
    ASSERT_GE(at, 0);
    // First and last match must be the same place; with two matches the patch could hit something
    // other than the field's type.
    ASSERT_EQ(bytes.lastIndexOf(ushort), at);
    bytes.replace(at, record.size(), record);
    // The image handed over points into bytes, which lives until the end of the test. The patched
    // library takes the place of the one opened in SetUp.
    engine.setCurrentLibrary(service.OpenLibraryImage(
        {reinterpret_cast<const std::uint8_t *>(bytes.constData()), static_cast<std::size_t>(bytes.size())},
        "patched"));

    // Listed only now, because list() takes its keys from the current library.
    list({"Shape"});
    engine.OutputRecords();
    const Lines lines = layout();
    // The type word now holds 0x24, which the field shows as &H24. Origin still finds its type by
    // name, so the rest of the record is read as before.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "     Port As Unknown(&H24)"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "     Origin As Point"), 1);
}

// ---- member blocks ----

TEST_F(TypeSections, MemberNameFollowsABlankLine) {
    // Gives the plain lines the style of the member name, so that both gaps are measured with the
    // same line height.
    output::ApplyTextStyle("Member Name Text");
    engine.PrintParagraph("Before");
    engine.PrintMemberName("Name");
    engine.PrintParagraph("After");
    const auto runs = qm::surface::testing::textRuns(surface.pages().front());
    ASSERT_EQ(runs.size(), 3u);
    // A blank line doubles the step: if After lies 240 below the name, the name must lie 480 below
    // Before. The tolerance of 1.0 absorbs rounding.
    EXPECT_NEAR(runs[1].top - runs[0].top, 2 * (runs[2].top - runs[1].top), 1.0);
}

TEST_F(TypeSections, LongDescriptionWrapsBetweenWordsWithoutMarks) {
    std::string text = "first";
    // Sixty further words make the text too long for one line; their numbers make a lost or
    // swapped word show up in the comparison.
    for (int i = 0; i < 60; ++i) text += " word" + std::to_string(i);
    engine.PrintMemberDescription(text);
    engine.PrintParagraph("next");

    Lines lines = documentLines();
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "next");
    // Takes off the "next" paragraph, so that only lines of the description are left to join.
    lines.pop_back();
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The blank at a break stays at the end of the upper line. The last line is left out,
        // since the text ends with a word.
        if (i + 1 < lines.size()) {
            EXPECT_EQ(lines[i].back(), ' ') << lines[i];
        }
        joined += lines[i];
    }
    // Equal only if wrapping neither drops nor doubles a character at the breaks.
    EXPECT_EQ(joined, text);
    // Looks at the runs themselves, where a continuation mark would stand as a run of its own.
    for (const auto &run : qm::surface::testing::textRuns(surface.pages().front()))
        EXPECT_NE(run.text, QStringLiteral("\u00BB"));
}

TEST_F(TypeSections, EmptyDescriptionWritesNothing) {
    engine.PrintMemberDescription("");
    EXPECT_TRUE(documentLines().empty());
    // The surface still stands on its first line, so not even an empty line was printed.
    EXPECT_EQ(surface.CurrentLine(), 1);
}

// ---- index, progress ----

TEST_F(TypeSections, IndexRowsNameEveryItemWithItsClass) {
    list({"SizeEnum"});
    engine.OutputEnums();
    // Each section goes through the whole list, so without clearing it the next one would also
    // step through the types meant for this one. The index rows are kept and add up over the three
    // calls.
    preview.lstTypeInfos.Clear();
    list({"Point"});
    engine.OutputRecords();
    preview.lstTypeInfos.Clear();
    list({"Settings"});
    engine.OutputClasses();

    // An enumeration has no row itself, only its members do, while a record and a class each have
    // a row before those of their members.
    EXPECT_EQ(indexRows(),
              (Lines{"Enum Member:Small", "Enum Member:Medium", "Enum Member:Large", "Enum Member:Negative",
                     "Type:Point", "Type Member:x", "Type Member:y", "Class:Settings", "Property:Version",
                     "Property:Count", "Property:Name", "Method:Save", "Method:Lookup"}));
    const auto &rows = preview.lvwMembers.rows();
    // The first seven rows are four enumeration members, the record and its two fields, which
    // belong to no class. From the eighth on, the class's own row included, the class is named.
    EXPECT_TRUE(std::all_of(rows.begin(), rows.begin() + 7, [](const auto &row) { return row.className.empty(); }));
    EXPECT_TRUE(std::all_of(rows.begin() + 7, rows.end(), [](const auto &row) { return row.className == "Settings"; }));
}

TEST_F(TypeSections, EventsAreIndexedAsEventsAndWrittenWithTheirParameters) {
    list({"Widget"});
    engine.OutputClasses();
    const Lines rows = indexRows();
    for (const char *event : {"Event:Changed", "Event:Closing", "Event:Captioned"})
        EXPECT_NE(std::find(rows.begin(), rows.end(), event), rows.end()) << event;
    // An event must not turn up a second time under another kind.
    EXPECT_EQ(std::find(rows.begin(), rows.end(), "Property:Changed"), rows.end());
    const Lines lines = layout();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Event Changed (ByVal n As Long)"), lines.end());
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "Property Get/Let Cell (ByVal Row As Long, ByVal Col As Long) As String"),
        lines.end());
}

// The page each member's name line is printed on: the first run of that name in the member
// name font.
std::map<std::string, int> namePages(const qm::surface::Surface &surface) {
    // Font family and size tell a name line from the same word in a declaration. This works only
    // while the member name style differs in one of them from the styles of the other text.
    const auto &font = qm::options::Options().Fonts.Item("Member Name Text");
    std::map<std::string, int> pages;
    for (int number = 1; number <= surface.PageCount(); ++number)
        for (const auto &run : qm::surface::testing::textRuns(surface.page(number)))
            if (run.font.family.toStdString() == font.Name && run.font.pointSize == font.Size)
                pages.emplace(run.text.toStdString(), number);
    return pages;
}

class IndexPages : public TypeSections, public ::testing::WithParamInterface<double> {};

// Short pages of several heights, so that member names and code lines fall on every place of
// a page, the first line of the next one included.
TEST_P(IndexPages, AnEntryGivesThePageItsNameIsPrintedOn) {
    // Set before the first output, so that every page of the document has the height under test.
    surface.setPageHeight(GetParam());
    list({"SizeEnum"});
    engine.OutputEnums();
    preview.lstTypeInfos.Clear();
    list({"Widget"});
    engine.OutputClasses();
    const std::map<std::string, int> pages = namePages(surface);
    // Counts the comparisons made, so that the loop cannot pass by finding no members.
    int checked = 0;
    for (const auto &row : preview.lvwMembers.rows()) {
        if (row.kind == "Method" || row.kind == "Property" || row.kind == "Event") {
            const auto found = pages.find(row.name);
            // Fatal, because the next line reads through the iterator.
            ASSERT_NE(found, pages.end()) << row.name;
            EXPECT_EQ(row.page, std::to_string(found->second)) << row.kind << " " << row.name;
            ++checked;
        } else if (row.kind == "Enum Member") {
            // The member's code line: the page of the run that names it.
            const int page = surface.FindText(QString::fromStdString(row.name + " = "), 1);
            // The search with " = " comes first, since the bare name may also occur in other text.
            // If it finds no page, for instance because the line is broken there, the bare name
            // has to do.
            const int named = page > 0 ? page : surface.FindText(QString::fromStdString(row.name), 1);
            EXPECT_EQ(row.page, std::to_string(named)) << row.name;
        }
    }
    // More than three pages show that the height really broke the output up.
    EXPECT_GT(checked, 20);
    EXPECT_GT(surface.PageCount(), 3);
}

INSTANTIATE_TEST_SUITE_P(Heights, IndexPages,
                         ::testing::Values(2600.0, 2750.0, 2900.0, 3050.0, 3200.0, 3350.0, 3500.0));

TEST_F(TypeSections, ClassProgressCountsClassesAndFillsTheMemberBar) {
    Lines classLines;
    // The hook may fire several times while the line stays the same, so only a changed line is
    // recorded. The empty first entry comes from a call made before a class was named.
    preview.progress.changed = [&] {
        const std::string &line = preview.progress.lines[1];
        if (classLines.empty() || classLines.back() != line) classLines.push_back(line);
    };
    list({"Settings", "Empty", "RawThing"});
    engine.OutputClasses();

    EXPECT_EQ(classLines, (Lines{"", "Empty", "RawThing", "Settings"}));
    EXPECT_FALSE(bar(1).visible);
    // The maximum is one more than the number of classes, 3 + 1 = 4, while the value ends at 3:
    // the bar is hidden without having been filled.
    EXPECT_EQ(bar(1).maximum, 4);
    EXPECT_EQ(bar(1).value, 3);
    // Settings has two methods: after them the bar is advanced once more, to its end.
    EXPECT_EQ(bar(2).maximum, 3);
    EXPECT_EQ(bar(2).value, 3);
    // The line of the member written last stays after the section has ended.
    EXPECT_EQ(preview.progress.lines[2], "Lookup");
}

struct SectionProgressCase {
    const char *name;
    void (clsPrint::*section)();
    Lines names;
    const char *line;
};

class TypeSectionProgress : public TypeSections, public ::testing::WithParamInterface<SectionProgressCase> {};

TEST_P(TypeSectionProgress, StepsOncePerNameAndHidesTheBar) {
    list(GetParam().names);
    (engine.*GetParam().section)();
    EXPECT_EQ(preview.progress.lines[1], GetParam().line);
    EXPECT_FALSE(bar(1).visible);
    // Two names give a maximum of 2 + 1 = 3 and a final value of 2. The second name in each row is
    // of a kind the section does not write, so a type passed over counts as a step too.
    EXPECT_EQ(bar(1).maximum, 3);
    EXPECT_EQ(bar(1).value, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Prototypes, TypeSectionProgress,
    ::testing::Values(SectionProgressCase{"enums", &clsPrint::OutputEnums, {"SizeEnum", "Limits"}, "Enum Defintions"},
                      SectionProgressCase{"records", &clsPrint::OutputRecords, {"Point", "Widget"}, "Type Defintions"}),
    qm::tests::RowName());

// ---- cancellation ----

struct CancelCase {
    const char *name;
    void (clsPrint::*section)();
    Lines names;
    int level; // the run is cancelled once this progress line reads `line`
    const char *line;
    Lines rows;
    // In these rows OutputClasses enters a class in the contents as soon as it is begun, so a
    // class cut short still counts, while enumerations and records enter nothing.
    std::size_t contents;
};

class TypeSectionCancelling : public TypeSections, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(TypeSectionCancelling, StopsWhereTheSectionLooksAtTheFlag) {
    const CancelCase &c = GetParam();
    // The flag is raised from within the running section and acts only where the section next
    // looks at it, so the item in hand is still finished. Raising it again on a later call changes
    // nothing.
    preview.progress.changed = [&] {
        if (preview.progress.lines[static_cast<std::size_t>(c.level)] == c.line)
            output::run().CancelRequested = output::CancelFlagSet;
    };
    list(c.names);
    (engine.*c.section)();
    EXPECT_EQ(indexRows(), c.rows);
    EXPECT_EQ(engine.contentsEntries().size(), c.contents);
    EXPECT_FALSE(bar(1).visible);
    // A cancelled run is no failure, so nothing is reported.
    EXPECT_TRUE(reports.empty());
}

// Enumerations stop only between types, so BigEnum is complete. Records stop after a field,
// leaving Point with x but not y. Classes stop after the current member, or before the next class
// when the current one has no members. In each row the type named first also comes first by name
// and is the one cut short or finished.
INSTANTIATE_TEST_SUITE_P(Prototypes, TypeSectionCancelling,
                         ::testing::Values(CancelCase{"enums_after_the_current_enumeration",
                                                      &clsPrint::OutputEnums,
                                                      {"BigEnum", "SizeEnum"},
                                                      1,
                                                      "Enum Defintions",
                                                      {"Enum Member:BigZero", "Enum Member:BigInlineMax",
                                                       "Enum Member:BigNotInline", "Enum Member:BigMax"},
                                                      0},
                                           CancelCase{"records_after_the_current_field",
                                                      &clsPrint::OutputRecords,
                                                      {"Point", "Shape"},
                                                      1,
                                                      "Type Defintions",
                                                      {"Type:Point", "Type Member:x"},
                                                      0},
                                           CancelCase{"classes_within_properties",
                                                      &clsPrint::OutputClasses,
                                                      {"Settings", "Widget"},
                                                      2,
                                                      "Count",
                                                      {"Class:Settings", "Property:Version", "Property:Count"},
                                                      1},
                                           CancelCase{"classes_within_methods",
                                                      &clsPrint::OutputClasses,
                                                      {"RawThing", "Settings"},
                                                      2,
                                                      "Fill",
                                                      {"Class:RawThing", "Method:Length", "Method:Fill"},
                                                      1},
                                           CancelCase{"classes_after_the_current_class",
                                                      &clsPrint::OutputClasses,
                                                      {"Empty", "RawThing"},
                                                      1,
                                                      "Empty",
                                                      {"Class:Empty"},
                                                      1}),
                         qm::tests::RowName());

TEST_F(TypeSections, CancellingInPropertiesWritesNoMethodsAndHidesTheMemberBar) {
    preview.progress.changed = [&] {
        if (preview.progress.lines[2] == "Count") output::run().CancelRequested = output::CancelFlagSet;
    };
    list({"Settings"});
    engine.OutputClasses();
    const Lines lines = layout();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Methods"), 0);
    // What was printed before the flag went up stays in the document.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Property Get/Let Version As Long"), 1);
    EXPECT_FALSE(bar(2).visible);
}

// ---- failures ----

struct FailureCase {
    const char *name;
    void (clsPrint::*section)();
    const char *procedure;
    const char *stage;
    // The state the failing section leaves the class bar in, which differs from one section to
    // another.
    bool classBarVisible;
    std::int32_t classBarValue;
};

class TypeSectionFailures : public TypeSections, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(TypeSectionFailures, ReportAndLeaveTheClassBarForTheNextSection) {
    // Added directly and not through list(), because the library has no such type to give a key
    // for. With key 0 the section fails when it fetches the type.
    preview.lstTypeInfos.AddItem("Missing", 0);
    (engine.*GetParam().section)();
    // Fatal, because the checks below read reports[0]. Exactly one report also means that the
    // failure is not reported again further up.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].module, "clsPrint");
    EXPECT_EQ(reports[0].procedure, GetParam().procedure);
    EXPECT_EQ(reports[0].stage, GetParam().stage);
    EXPECT_EQ(reports[0].severity, qm::ES_WARNING);
    EXPECT_EQ(bar(1).visible, GetParam().classBarVisible);
    EXPECT_EQ(bar(1).value, GetParam().classBarValue);
}

// After the same failure OutputRecords moves the bar on from 1 to 2 and leaves it visible, while
// the other two hide it at 1. The stage text names the step that failed and the type it failed on.
INSTANTIATE_TEST_SUITE_P(Prototypes, TypeSectionFailures,
                         ::testing::Values(FailureCase{"enums_hide_the_bar", &clsPrint::OutputEnums, "OutputEnums",
                                                       "Get typeinfo for 'Missing'", false, 1},
                                           FailureCase{"records_advance_the_bar", &clsPrint::OutputRecords,
                                                       "OutputRecords", "Get typeinfo for 'Missing'", true, 2},
                                           FailureCase{"classes_hide_the_bar", &clsPrint::OutputClasses,
                                                       "OutputClasses", "Get all class members for 'Missing'", false,
                                                       1}),
                         qm::tests::RowName());

} // namespace

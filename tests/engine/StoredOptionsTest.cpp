// One bad value among stored options, as a user's settings may hold it: every row stores a full
// set of chosen options with one value that does not convert, is out of range, is empty, or
// leaves no room for text. The bad value alone gives way, reported once with the option, the
// value and what is used instead; every other option loads as stored, and a whole document is
// laid out as those options say.

#include "DocumentFixture.h"

#include "../catalogue/TempRegistry.h"
#include "RowName.h"
#include "catalogue/ComponentTree.h"
#include "options/SettingsStore.h"
#include "output/OutputSurfaces.h"

#include "qm/NumberText.h"
#include "qm/surface/Surface.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using qm::options::clsOptions;
using qm::options::Options;
using qm::options::OptionValue;
using qm::registry::Root;
using qm::registry::Value;

const std::string Gallery = QM_SOURCE_DIR "/examples/gallery/gallery.tlb";
const std::string BaseKey = "Software\\Ferrowick\\Quillmark";

// One registry value. The text is stored as a string even for numbers, so loading has to convert
// it, and that conversion is what the bad rows upset.
struct Stored {
    std::string subkey; // under the base key; "" for the base key itself
    std::string name;
    std::string text;
};

using Member = std::function<OptionValue(const clsOptions &)>;

// Makes a function that reads one option and wraps it as an OptionValue, so that whole numbers,
// fractions, booleans and strings can stand in one table and be compared in one way.
#define QM_MEMBER(m) [](const clsOptions &o) { return OptionValue(o.m); }
// The same for a font, looked up by its category. The braces turn the member into a 32-bit integer
// and refuse to compile if that could lose part of its value.
#define QM_FONT(category, m) [](const clsOptions &o) { return OptionValue(std::int32_t{o.Fonts.Item(category).m}); }

// Pairs a stored text with the value it must load as. The text alone does not settle the type: "0"
// loads as the number 0 for Page Orientation but as false for PrintIndex.
struct ChosenOption {
    Stored stored;
    Member member;
    OptionValue loaded;
};

// Everything differs from the defaults, so that a default showing up where it does not belong
// is seen: A4 portrait, three columns, centimetre margins that leave 14.5 cm across.
const std::vector<ChosenOption> &chosenOptions() {
    // Some bad rows count on these values, so change them together. A4 is 21 cm wide, and margins
    // of 3.5 and 3 leave 14.5: three columns have room, while five get at most 2.9 cm each, which
    // the row for five expects to be refused.
    static const std::vector<ChosenOption> chosen = {
        {{"", "Page Border", "4"}, QM_MEMBER(PageBorder), 4},
        {{"", "Columns", "3"}, QM_MEMBER(Columns), 3},
        {{"", "Print Quality", "-3"}, QM_MEMBER(PrintQuality), -3},
        {{"", "Line Spacing", "2"}, QM_MEMBER(LineSpacing), 2},
        {{"", "Page Orientation", "0"}, QM_MEMBER(PageOrientation), 0},
        {{"", "Scale Output", "90"}, QM_MEMBER(ScaleOutput), 90},
        {{"", "Paper Bin", "14"}, QM_MEMBER(PaperBin), 14},
        {{"", "Duplex", "2"}, QM_MEMBER(Duplex), 2},
        {{"", "Paper Size", "9"}, QM_MEMBER(PaperSize), 9},
        {{"", "ZoomMode", "2"}, QM_MEMBER(ZoomMode), 2},
        {{"", "Zoom", "75"}, QM_MEMBER(Zoom), 75.0},
        {{"", "Color Mode", "1"}, QM_MEMBER(ColorMode), 1},
        {{"", "Tab Size", "4"}, QM_MEMBER(TabSize), 4},
        {{"", "PrototypePrint", "1"}, QM_MEMBER(ProtoTypePrint), 1},
        {{"", "ExportFormat", "3"}, QM_MEMBER(ExportFormat), 3},
        {{"", "PrintIndex", "0"}, QM_MEMBER(PrintIndex), false},
        // The contents are laid out in one column whatever the option, so they are left out.
        {{"", "PrintToc", "0"}, QM_MEMBER(PrintToc), false},
        {{"Margins", "Measuring System", "cm"}, QM_MEMBER(MeasuringSystem), std::string("cm")},
        {{"Margins", "Top", "2"}, QM_MEMBER(MarginTop), 2.0},
        {{"Margins", "Bottom", "1.5"}, QM_MEMBER(MarginBottom), 1.5},
        {{"Margins", "Left", "3.5"}, QM_MEMBER(MarginLeft), 3.5},
        {{"Margins", "Right", "3"}, QM_MEMBER(MarginRight), 3.0},
        {{"Main Window", "Top", "100"}, QM_MEMBER(MainWindowTop), 100},
        {{"Main Window", "Width", "8000"}, QM_MEMBER(MainWindowWidth), 8000},
        {{"Fonts\\Keyword Text", "Size", "9"}, QM_FONT("Keyword Text", Size), 9},
        {{"Fonts\\Keyword Text", "Color", "128"}, QM_FONT("Keyword Text", Color), 128},
    };
    return chosen;
}

// One bad value and what must come of it. The three report fields are compared exactly, so a stage
// keeps even its trailing blank, as in "Set Columns = 1 ".
struct BadValue {
    const char *name;
    Stored stored;
    Member member;
    // Not necessarily the default: Columns gives 2 for "abc", which does not convert, but 1 for
    // "9", which converts and is out of range.
    OptionValue used;
    // 13 goes with a type mismatch, 6 with an overflow and 380 with a value that converts but
    // cannot be used.
    std::int32_t number;     // of the report
    std::string stage;       // of the report
    std::string description; // the report's whole text
};

// DocumentFixture is already a test class, so only the parameter interface is added; TestWithParam
// would bring in a second ::testing::Test base.
class OneBadStoredValue : public qm::engine::testing::DocumentFixture, public ::testing::WithParamInterface<BadValue> {
protected:
    // An empty subkey writes to the base key itself, with no backslash added; "Margins" writes to
    // the key of that name below it.
    void store(const Stored &value) {
        registry.put(Root::LocalMachine, value.subkey.empty() ? BaseKey : BaseKey + "\\" + value.subkey, value.name,
                     Value::string(value.text));
    }
    // Compares the place and not the text, so that a bad value is matched with the good one it
    // replaces. The subkey is needed because "Top" stands under both "Margins" and "Main Window".
    static bool sameValue(const Stored &a, const Stored &b) { return a.subkey == b.subkey && a.name == b.name; }

    qm::testing::TempRegistry registry;
    qm::output::OutputSurfaces surfaces;
};

// Works in two halves: first the options are loaded and checked one by one, then a document is
// laid out and its pages are measured against those options.
TEST_P(OneBadStoredValue, GivesWayAloneAndTheDocumentFollowsTheOtherOptions) {
    const BadValue &row = GetParam();
    for (const ChosenOption &option : chosenOptions()) store(option.stored);
    // Must come after the loop: every bad row names an option that is also in the chosen set, and
    // the later write replaces the good text.
    store(row.stored);

    Options().LoadOptions();

    EXPECT_EQ(row.member(Options()), row.used);
    // Exactly one report, neither silence nor a second one for an option that was stored
    // correctly. The test stops otherwise, as the next lines read reports[0].
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].number, row.number);
    EXPECT_EQ(reports[0].stage, row.stage);
    EXPECT_EQ(reports[0].description, row.description);
    for (const ChosenOption &option : chosenOptions()) {
        // The replaced option no longer has its chosen value and was compared with row.used above.
        if (sameValue(option.stored, row.stored)) continue;
        EXPECT_EQ(option.member(Options()), option.loaded) << option.stored.subkey << "\\" << option.stored.name;
    }

    qm::ui::ComponentNodes nodes;
    qm::ui::LoadComponentTree(nodes);
    engine.ProcessObjects(nodes, true, {Gallery});

    // Still the one report from loading: laying out the document with the replacement value must
    // add none.
    EXPECT_EQ(reports.size(), 1u) << reports.back().stage << ": " << reports.back().description;
    // The limits are loose because each row changes the layout and so the page count. Fewer than
    // two pages would prove little, and thirty or more would point to text squeezed into far too
    // little room.
    ASSERT_GE(surface.PageCount(), 2);
    EXPECT_LT(surface.PageCount(), 30);
    // Worked out from the options as loaded rather than written as A4, because some rows replace
    // the paper size or the orientation.
    const std::optional<QSizeF> sheet = qm::surface::paperSizeTwips(Options().PaperSize, Options().PageOrientation);
    ASSERT_TRUE(sheet);
    // CalculateMarginInTwips takes the margin as text, so the number is turned back into text
    // first. With 1440 twips to the inch, 3.5 cm comes to about 1984.
    const auto twips = [](double margin) {
        return Options().CalculateMarginInTwips(qm::numberText(margin), Options().MeasuringSystem);
    };
    // Pages are numbered from 1, so the last one is PageCount() itself.
    for (int number = 1; number <= surface.PageCount(); ++number) {
        const qm::surface::Page &page = surface.page(number);
        // Adds the page number to any failure inside the loop, which would otherwise look the same
        // for every page.
        SCOPED_TRACE("page " + std::to_string(number));
        EXPECT_EQ(page.geometry.width, sheet->width());
        EXPECT_EQ(page.geometry.height, sheet->height());
        EXPECT_EQ(page.geometry.columns, Options().Columns);
        EXPECT_EQ(page.geometry.marginLeft, twips(Options().MarginLeft));
        EXPECT_EQ(page.geometry.marginRight, twips(Options().MarginRight));
        EXPECT_EQ(page.geometry.marginTop, twips(Options().MarginTop));
        EXPECT_EQ(page.geometry.marginBottom, twips(Options().MarginBottom));
        EXPECT_EQ(page.border, Options().PageBorder);
    }
}

// Texts that do not convert fall back to the default: "3,5" fails because of its comma, and "1e12"
// is a number but exceeds the 2147483647 a 32-bit integer can hold, hence an overflow. Numbers
// that convert may still be refused for their range, or for what the other options leave: on A4 a
// left margin of 20 cm with 3 on the right exceeds the 21 cm width, and a top margin of 29 with
// 1.5 below exceeds the height of 29.7. The 0.5 that replaces a margin is then read in the stored
// unit, centimetres.
INSTANTIATE_TEST_SUITE_P(
    Store, OneBadStoredValue,
    ::testing::Values(
        BadValue{"columns_no_number",
                 {"", "Columns", "abc"},
                 QM_MEMBER(Columns),
                 2,
                 13,
                 "Convert Columns",
                 "Type mismatch: Columns \"abc\" is replaced by its default 2"},
        BadValue{"columns_out_of_range",
                 {"", "Columns", "9"},
                 QM_MEMBER(Columns),
                 1,
                 380,
                 "Set Columns = 1 ",
                 "Invalid property value: Columns \"9\" is out of range and is replaced by 1"},
        BadValue{"columns_too_narrow_for_the_margins",
                 {"", "Columns", "5"},
                 QM_MEMBER(Columns),
                 1,
                 380,
                 "Set Columns = 1 ",
                 "Invalid property value: Columns \"5\" leaves columns narrower than an inch and is replaced by 1"},
        BadValue{"paper_size_empty",
                 {"", "Paper Size", ""},
                 QM_MEMBER(PaperSize),
                 1,
                 13,
                 "Convert Paper Size",
                 "Type mismatch: Paper Size \"\" is replaced by its default 1"},
        BadValue{"border_beyond_a_long",
                 {"", "Page Border", "1e12"},
                 QM_MEMBER(PageBorder),
                 7,
                 6,
                 "Convert Page Border",
                 "Overflow: Page Border \"1e12\" is replaced by its default 7"},
        BadValue{"border_out_of_range",
                 {"", "Page Border", "12"},
                 QM_MEMBER(PageBorder),
                 3,
                 380,
                 "Set PaperBorder = 3",
                 "Invalid property value: Page Border \"12\" is out of range and is replaced by 3"},
        BadValue{"orientation_blank",
                 {"", "Page Orientation", " "},
                 QM_MEMBER(PageOrientation),
                 1,
                 13,
                 "Convert Page Orientation",
                 "Type mismatch: Page Orientation \" \" is replaced by its default 1"},
        BadValue{"line_spacing_empty",
                 {"", "Line Spacing", ""},
                 QM_MEMBER(LineSpacing),
                 1,
                 13,
                 "Convert Line Spacing",
                 "Type mismatch: Line Spacing \"\" is replaced by its default 1"},
        BadValue{"paper_bin_unknown",
                 {"", "Paper Bin", "12"},
                 QM_MEMBER(PaperBin),
                 7,
                 380,
                 "Set PaperBin = 7",
                 "Invalid property value: Paper Bin \"12\" is out of range and is replaced by 7"},
        BadValue{"zoom_no_number",
                 {"", "Zoom", "big"},
                 QM_MEMBER(Zoom),
                 100.0,
                 13,
                 "Convert Zoom",
                 "Type mismatch: Zoom \"big\" is replaced by its default 100"},
        BadValue{"tab_size_bad_hexadecimal",
                 {"", "Tab Size", "&HZZ"},
                 QM_MEMBER(TabSize),
                 3,
                 13,
                 "Convert Tab Size",
                 "Type mismatch: Tab Size \"&HZZ\" is replaced by its default 3"},
        BadValue{"margin_with_a_comma",
                 {"Margins", "Left", "3,5"},
                 QM_MEMBER(MarginLeft),
                 0.5,
                 13,
                 "Convert Margins\\Left",
                 "Type mismatch: Margins\\Left \"3,5\" is replaced by its default 0.5"},
        BadValue{"margin_negative",
                 {"Margins", "Bottom", "-2"},
                 QM_MEMBER(MarginBottom),
                 0.5,
                 380,
                 "Set MarginBottom= 0.5",
                 "Invalid property value: Margins\\Bottom \"-2\" is out of range and is replaced by 0.5"},
        BadValue{"left_margin_wider_than_the_sheet",
                 {"Margins", "Left", "20"},
                 QM_MEMBER(MarginLeft),
                 0.5,
                 380,
                 "Set MarginLeft= 0.5",
                 "Invalid property value: Margins\\Left \"20\" leaves less than an inch of text width and is "
                 "replaced by 0.5"},
        BadValue{"top_margin_taller_than_the_sheet",
                 {"Margins", "Top", "29"},
                 QM_MEMBER(MarginTop),
                 0.5,
                 380,
                 "Set MarginTop= 0.5",
                 "Invalid property value: Margins\\Top \"29\" leaves less than an inch of text height and is "
                 "replaced by 0.5"},
        BadValue{"main_window_top_no_number",
                 {"Main Window", "Top", "top"},
                 QM_MEMBER(MainWindowTop),
                 50,
                 13,
                 "Convert Main Window\\Top",
                 "Type mismatch: Main Window\\Top \"top\" is replaced by its default 50"},
        BadValue{"font_size_no_number",
                 {"Fonts\\Keyword Text", "Size", "nine"},
                 QM_FONT("Keyword Text", Size),
                 8,
                 13,
                 "Convert Fonts\\Keyword Text\\Size",
                 "Type mismatch: Fonts\\Keyword Text\\Size \"nine\" is replaced by its default 8"},
        BadValue{"font_size_out_of_range",
                 {"Fonts\\Keyword Text", "Size", "72"},
                 QM_FONT("Keyword Text", Size),
                 8,
                 380,
                 "Read font Size option for Keyword Text",
                 "Invalid property value: Fonts\\Keyword Text\\Size \"72\" is out of range and is replaced by 8"},
        BadValue{"font_colour_no_number",
                 {"Fonts\\Keyword Text", "Color", "red"},
                 QM_FONT("Keyword Text", Color),
                 255,
                 13,
                 "Convert Fonts\\Keyword Text\\Color",
                 "Type mismatch: Fonts\\Keyword Text\\Color \"red\" is replaced by its default 255"}),
    qm::tests::RowName{});

} // namespace

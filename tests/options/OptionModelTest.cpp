// The option model over a registry of its own: what a load gives from an empty store and from
// stored values, what the checks correct and what their error reports say, how fonts are reset,
// how margins become twips, and what survives a save and a load.

#include "options/OptionModel.h"

#include "options/OptionConversion.h"
#include "options/ScreenTwips.h"

#include "../catalogue/TempRegistry.h"
#include "ReportLog.h"
#include "RowName.h"
#include "common/ProcedureTrace.h"
#include "common/UserMessage.h"
#include "options/SettingsStore.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using qm::options::clsFont;
using qm::options::clsOptions;
using qm::options::OptionValue;
using qm::registry::Root;
using qm::registry::Value;

// Key under LocalMachine that the fixture's store() and stored() work on. Subkeys such as Margins,
// Main Window or Fonts\Keyword Text are appended after a backslash.
const std::string BaseKey = "Software\\Ferrowick\\Quillmark";

using qm::testing::ReportLog;

// A validation surface that records what the checks give it and can fail on request.
class RecordingSurface : public qm::options::PrinterSurface {
public:
    // The throw comes before the size is recorded, so after a forced failure askedPaperSize still
    // holds its earlier value. Otherwise one chosen size is refused and the others are accepted.
    bool PaperSizeSupported(std::int32_t paperSize) override {
        if (failPaperSize) throw qm::Failure(480, "surface unavailable");
        askedPaperSize = paperSize;
        return paperSize != unsupportedPaperSize;
    }
    // The four margin setters and LoadTextArea write to the same list, so a test can compare the
    // order of the calls as well as their twips, for example "Bottom 720" ahead of "Left 720".
    void SetMarginBottom(std::int32_t twips) override { calls.push_back("Bottom " + std::to_string(twips)); }
    void SetMarginLeft(std::int32_t twips) override { calls.push_back("Left " + std::to_string(twips)); }
    void SetMarginRight(std::int32_t twips) override { calls.push_back("Right " + std::to_string(twips)); }
    void SetMarginTop(std::int32_t twips) override { calls.push_back("Top " + std::to_string(twips)); }
    // The call is recorded before the throw, so it can be seen in the list even when the test
    // makes it fail.
    void LoadTextArea() override {
        calls.push_back("LoadTextArea");
        if (failTextArea) throw qm::Failure(480, "no text area");
    }
    // Answers from the portrait sheet whatever paper size is asked for. Orientation 1 swaps the
    // two sides on a copy, so a sheet of 12240 by 15840 twips is given as 15840 by 12240, while
    // the stored sheet stays portrait for the next call. The third number of the extent is passed
    // on unchanged.
    std::optional<qm::options::PageExtent> PageExtentFor(std::int32_t, std::int32_t orientation) override {
        if (!sheet) return std::nullopt;
        qm::options::PageExtent extent = *sheet;
        if (orientation == 1) std::swap(extent.width, extent.height);
        return extent;
    }

    // The initial -1 equals none of the paper sizes these tests load, so each size is accepted
    // until a test names one to refuse.
    std::int32_t unsupportedPaperSize = -1;
    bool failPaperSize = false;
    bool failTextArea = false;
    // Stays 0 until a check asks about a size. A default load asks about 1, which tells a check
    // that ran from one that did not.
    std::int32_t askedPaperSize = 0;
    std::vector<std::string> calls;
    std::optional<qm::options::PageExtent> sheet; // portrait; none: the paper size is not known
};

// Installs itself as the option surfaces while it lives. The constructor keeps the pointer it
// displaced and the destructor puts it back, so nested or successive tests leave the global
// setting as they found it.
class RecordingSurfaces : public qm::options::OptionSurfaces {
public:
    RecordingSurfaces() : previous_(qm::options::setOptionSurfaces(this)) {}
    ~RecordingSurfaces() override { qm::options::setOptionSurfaces(previous_); }
    // The address of this object is registered globally, and a copy would put the previous
    // surfaces back a second time when it is destroyed, so copying is ruled out.
    RecordingSurfaces(const RecordingSurfaces &) = delete;
    RecordingSurfaces &operator=(const RecordingSurfaces &) = delete;

    void ActivatePreviewSurface() override { ++previewActivations; }
    // Hands out the same surface each time, so what a test sets on it before a load is what the
    // checks meet, and the calls of one test gather in one place.
    qm::options::PrinterSurface &ValidationSurface() override { return surface; }

    RecordingSurface surface;
    int previewActivations = 0;

private:
    qm::options::OptionSurfaces *previous_;
};

// Gives each test a temporary registry, a log of error reports and recording surfaces. A test
// usually stores texts, loads a clsOptions, then looks at its members, the reports and the calls
// made on the surface.
class OptionModel : public ::testing::Test {
protected:
    // Writes a string value, which is the form the load has to convert to numbers and flags. An
    // empty subkey means the base key itself, and leaving out the backslash then keeps the path
    // from ending in one.
    void store(const std::string &subkey, const std::string &name, const std::string &text) {
        temp.put(Root::LocalMachine, subkey.empty() ? BaseKey : BaseKey + "\\" + subkey, name, Value::string(text));
    }
    // Gives nothing both when the value is absent and when it has no text form, so a comparison
    // with a string fails in either case instead of reading a missing value.
    std::optional<std::string> stored(const std::string &subkey, const std::string &name) const {
        const auto value =
            temp.registry().value(Root::LocalMachine, subkey.empty() ? BaseKey : BaseKey + "\\" + subkey, name);
        return value ? value->text() : std::nullopt;
    }

    // Members are destroyed in reverse order, so the surfaces are uninstalled first, while the log
    // and the registry still exist.
    qm::testing::TempRegistry temp;
    ReportLog log;
    RecordingSurfaces surfaces;
};

// ---- A load from an empty store ----

struct MemberCase {
    const char *name;
    // Reads one member and wraps it as an OptionValue. That lets a single test body compare
    // numbers, flags and texts, whose types differ.
    std::function<OptionValue(const clsOptions &)> member;
    OptionValue expected;
};

class EmptyStoreLoad : public OptionModel, public ::testing::WithParamInterface<MemberCase> {};

// Nothing is stored beforehand, so the expected values are the defaults as they stand after the
// checks that run at the end of a load. No report may be made, which also shows that resetting the
// default ZoomMode 3 to 0 is silent.
TEST_P(EmptyStoreLoad, GivesTheDefault) {
    clsOptions options;
    options.LoadOptions();
    EXPECT_EQ(GetParam().member(options), GetParam().expected);
    EXPECT_TRUE(log.reports.empty());
}

// Makes a reader for a member by name. The lambda captures nothing and hides the member's own
// type, which pointers to members of different types could not do in one table.
#define QM_MEMBER(m) [](const clsOptions &o) { return OptionValue(o.m); }
// As QM_MEMBER, but goes through the HeaderCodes collection: key picks the entry at run time,
// while section is pasted in as the name of its member.
#define QM_HEADER(key, section) [](const clsOptions &o) { return OptionValue(o.HeaderCodes.Item(key).section); }

// The window's width and height have no row here because their defaults depend on the screen;
// MainWindowDefaultsToAShareOfTheScreen covers them. The last row looks up "FOOTER codes" and must
// reach the same entry as "Footer Codes", so keys ignore case.
INSTANTIATE_TEST_SUITE_P(
    Options, EmptyStoreLoad,
    ::testing::Values(
        MemberCase{"ExportPath", QM_MEMBER(ExportPath), std::string()},
        MemberCase{"ExportFormat", QM_MEMBER(ExportFormat), 0},
        MemberCase{"ProtoTypePrint", QM_MEMBER(ProtoTypePrint), 0}, MemberCase{"ColorMode", QM_MEMBER(ColorMode), 2},
        MemberCase{"Device_is_one_blank", QM_MEMBER(Device), std::string(" ")},
        MemberCase{"PageBorder", QM_MEMBER(PageBorder), 7}, MemberCase{"Columns", QM_MEMBER(Columns), 2},
        MemberCase{"PaperSize", QM_MEMBER(PaperSize), 1}, MemberCase{"PageOrientation", QM_MEMBER(PageOrientation), 1},
        MemberCase{"PrintQuality", QM_MEMBER(PrintQuality), -4}, MemberCase{"LineSpacing", QM_MEMBER(LineSpacing), 1},
        MemberCase{"Duplex", QM_MEMBER(Duplex), 1}, MemberCase{"ScaleOutput", QM_MEMBER(ScaleOutput), 100},
        MemberCase{"PaperBin", QM_MEMBER(PaperBin), 7}, MemberCase{"PrintToc", QM_MEMBER(PrintToc), true},
        MemberCase{"PrintIndex", QM_MEMBER(PrintIndex), true}, MemberCase{"TabSize", QM_MEMBER(TabSize), 3},
        MemberCase{"MeasuringSystem", QM_MEMBER(MeasuringSystem), std::string("in")},
        MemberCase{"MarginTop", QM_MEMBER(MarginTop), 0.5}, MemberCase{"MarginBottom", QM_MEMBER(MarginBottom), 0.5},
        MemberCase{"MarginLeft", QM_MEMBER(MarginLeft), 0.5}, MemberCase{"MarginRight", QM_MEMBER(MarginRight), 0.5},
        MemberCase{"ZoomMode_3_is_checked_to_0", QM_MEMBER(ZoomMode), 0}, MemberCase{"Zoom", QM_MEMBER(Zoom), 100.0},
        MemberCase{"WatermarkBitmapFile", QM_MEMBER(WatermarkBitmapFile), std::string()},
        MemberCase{"CoverSheetFileName", QM_MEMBER(CoverSheetFileName), std::string()},
        MemberCase{"EarlierBuildFileName", QM_MEMBER(EarlierBuildFileName), std::string()},
        MemberCase{"CountCoverSheetPages", QM_MEMBER(CountCoverSheetPages), false},
        MemberCase{"DocumentAllTypes", QM_MEMBER(DocumentAllTypes), true},
        MemberCase{"ShowRestrictedMembers", QM_MEMBER(ShowRestrictedMembers), false},
        MemberCase{"ViewExportedFile", QM_MEMBER(ViewExportedFile), true},
        MemberCase{"MainWindowTop", QM_MEMBER(MainWindowTop), 50},
        MemberCase{"MainWindowLeft", QM_MEMBER(MainWindowLeft), 50},
        MemberCase{"HeaderLeft", QM_HEADER("Header Codes", Left), std::string("{Component Name}")},
        MemberCase{"HeaderCentre", QM_HEADER("Header Codes", Centre), std::string("{Blank}")},
        MemberCase{"HeaderRight", QM_HEADER("Header Codes", Right), std::string("{Class Name}")},
        MemberCase{"FooterLeft", QM_HEADER("Footer Codes", Left), std::string("{Page Number}")},
        MemberCase{"FooterCentre", QM_HEADER("Footer Codes", Centre), std::string("{Datetime}")},
        MemberCase{"FooterRight", QM_HEADER("Footer Codes", Right), std::string("{File Name}")},
        MemberCase{"header_codes_looked_up_in_other_case", QM_HEADER("FOOTER codes", Right),
                   std::string("{File Name}")}),
    qm::tests::RowName{});

// One category with the attributes a load from an empty store must give it. Underline has no
// field, since the test expects it off for each category.
struct FontCase {
    const char *name;
    std::string category;
    std::string fontName;
    std::int16_t size;
    std::int32_t color;
    bool bold;
    bool italic;
};

class EmptyStoreFont : public OptionModel, public ::testing::WithParamInterface<FontCase> {};

// The collection must hold exactly 14 fonts, one for each row below. A category added to the model
// therefore fails these rows until the count is changed, and it needs a row of its own.
TEST_P(EmptyStoreFont, IsTheCategorysDefault) {
    clsOptions options;
    options.LoadOptions();
    const FontCase &row = GetParam();
    const clsFont &font = options.Fonts.Item(row.category);
    EXPECT_EQ(font.Name, row.fontName);
    EXPECT_EQ(font.Size, row.size);
    EXPECT_EQ(font.Color, row.color);
    EXPECT_EQ(font.Bold, row.bold);
    EXPECT_EQ(font.Italic, row.italic);
    EXPECT_FALSE(font.Underline);
    EXPECT_EQ(options.Fonts.Count(), 14u);
}

// Red is in the low byte and blue in the high one, the reverse of the usual 0xRRGGBB notation:
// 0x80 is dark red and 0x800000 is dark blue. The plain numbers in the rows follow the same order,
// so 0xFF is full red.
constexpr std::int32_t DarkBlue = 0x800000, DarkGreen = 0x008000, DarkRed = 0x80, DarkCyan = 0x808000;

// The TOC and Index categories differ from the rest in their font name. Heading 2 has size 10
// here, after a load, but size 8 after ResetFontDefaults, so the two expectations must not be
// brought into line with each other by mistake.
INSTANTIATE_TEST_SUITE_P(
    Options, EmptyStoreFont,
    ::testing::Values(FontCase{"ComponentName", "Component Name Text", "Comic Sans MS", 10, DarkBlue, true, false},
                      FontCase{"Comment", "Comment Text", "Comic Sans MS", 8, DarkGreen, false, true},
                      FontCase{"ClassName", "Class Name Text", "Comic Sans MS", 10, DarkRed, true, false},
                      FontCase{"MemberName", "Member Name Text", "Comic Sans MS", 8, DarkBlue, true, false},
                      FontCase{"MemberDescription", "Member Description Text", "Comic Sans MS", 8, DarkGreen, false,
                               true},
                      FontCase{"Identifier", "Identifier Text", "Comic Sans MS", 8, DarkBlue, false, false},
                      FontCase{"PageHeader", "Page Header Text", "Comic Sans MS", 8, DarkBlue, true, false},
                      FontCase{"Keyword", "Keyword Text", "Comic Sans MS", 8, 0xFF, false, false},
                      FontCase{"String", "String Text", "Comic Sans MS", 8, 0xFF0000, false, false},
                      FontCase{"Constant", "Constant Text", "Comic Sans MS", 8, DarkCyan, false, false},
                      FontCase{"TOC", "TOC Text", "courier new", 8, DarkBlue, false, false},
                      FontCase{"Index", "Index Text", "courier new", 8, DarkBlue, false, false},
                      FontCase{"Heading1", "Heading 1 Text", "Comic Sans MS", 10, DarkBlue, true, false},
                      FontCase{"Heading2_on_load", "Heading 2 Text", "Comic Sans MS", 10, DarkCyan, true, false}),
    qm::tests::RowName{});

// The default margins are 0.5 inch, and 0.5 × 1440 gives the 720 twips expected four times. The
// comparison also fixes the order: bottom, left, right, top, and the text area last, once the
// margins are set.
TEST_F(OptionModel, LoadActivatesThePreviewSurfaceAndGivesTheValidationSurfaceItsMargins) {
    clsOptions options;
    options.LoadOptions();
    EXPECT_EQ(surfaces.previewActivations, 1);
    EXPECT_EQ(surfaces.surface.askedPaperSize, 1);
    const std::vector<std::string> expected = {"Bottom 720", "Left 720", "Right 720", "Top 720", "LoadTextArea"};
    EXPECT_EQ(surfaces.surface.calls, expected);
}

TEST_F(OptionModel, WithoutSurfacesTheOtherChecksStillRun) {
    // The setter returns the surfaces it displaced. They are put back straight after the load,
    // before an assertion could leave the test early with none installed.
    qm::options::OptionSurfaces *installed = qm::options::setOptionSurfaces(nullptr);
    store("", "Columns", "9");
    clsOptions options;
    options.LoadOptions();
    qm::options::setOptionSurfaces(installed);
    // Columns went from 9 to 1 and ZoomMode from its default 3 to 0, so checks that need no
    // surface ran. Only the first of these corrections is reported.
    EXPECT_EQ(options.Columns, 1);
    EXPECT_EQ(options.ZoomMode, 0);
    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_EQ(log.reports[0].stage, "Set Columns = 1 ");
}

// ---- Stored values and the checks ----

struct StoredCase {
    // Names the row in the test's output, as the name field of the other case tables does.
    const char *name;
    std::string subkey;
    std::string valueName;
    // The text exactly as the registry holds it. The test also looks for it in quotes in the
    // report, so a row must spell it as stored, not as converted.
    std::string text;
    std::function<OptionValue(const clsOptions &)> member;
    OptionValue expected;
    // The stage of the last correction, which a failure at the end of the checks reports.
    std::string stage;
    bool silent = false; // a correction made by design and not reported
};

class StoredValue : public OptionModel, public ::testing::WithParamInterface<StoredCase> {};

// The text area is made to fail at the very end of the checks, and that report carries the stage
// reached by then. This makes the stage visible even for rows where nothing is corrected, which
// keep "Entry Point", and for the silent zoom correction.
TEST_P(StoredValue, LoadsCheckedAndTheCorrectionIsReportedUnderItsStage) {
    const StoredCase &row = GetParam();
    store("", "ZoomMode", "0"); // else the default 3 is corrected after the check of interest
    // Must come after the line above: the rows about ZoomMode itself store their own value over
    // the "0".
    store(row.subkey, row.valueName, row.text);
    // Only the row that stores paper size 9 meets this refusal. The others load the default 1 or,
    // in one row, 256.
    surfaces.surface.unsupportedPaperSize = 9;
    surfaces.surface.failTextArea = true;
    clsOptions options;
    options.LoadOptions();
    EXPECT_EQ(row.member(options), row.expected);
    // A correction is reported once, naming the value refused; the text area's failure at the
    // end of the checks still reports the stage of the last correction.
    const bool corrected = row.stage != "Entry Point" && !row.silent;
    // A reported correction gives two entries, 380 for the refused value and then 480 for the text
    // area. An uncorrected or silently corrected row gives the 480 alone, so back() is valid in
    // both cases.
    ASSERT_EQ(log.reports.size(), corrected ? 2u : 1u);
    EXPECT_EQ(log.reports.back().procedure, "ValidatePrinterOptions");
    EXPECT_EQ(log.reports.back().number, 480);
    EXPECT_EQ(log.reports.back().stage, row.stage);
    if (corrected) {
        EXPECT_EQ(log.reports[0].number, 380);
        EXPECT_EQ(log.reports[0].stage, row.stage);
        // The closing quote and the blanks keep a short text from matching inside a longer one.
        // For the border row the search is for "12" in quotes, the refused text and not the 3 that
        // replaces it.
        EXPECT_NE(log.reports[0].description.find(" \"" + row.text + "\" "), std::string::npos)
            << log.reports[0].description;
    }
}

// A value out of range is not always replaced by the default of an empty store: Page Border falls
// to 3 where the default is 7, Columns to 1 where it is 2, and Page Orientation to 0 where it is
// 1. The ranges can have gaps, too: Paper Bin 12 is refused while 15 and 256 are kept. The last
// rows are about conversion, not ranges: 2.5 becomes 2 because halves go to the even number,
// blanks are ignored, and &h1 is read as 1.
INSTANTIATE_TEST_SUITE_P(
    Options, StoredValue,
    ::testing::Values(
        StoredCase{"unavailable_paper_size", "", "Paper Size", "9", QM_MEMBER(PaperSize), 1, "Set Papersize = 1"},
        StoredCase{"available_paper_size", "", "Paper Size", "256", QM_MEMBER(PaperSize), 256, "Entry Point"},
        StoredCase{"border_12", "", "Page Border", "12", QM_MEMBER(PageBorder), 3, "Set PaperBorder = 3"},
        StoredCase{"border_none", "", "Page Border", "0", QM_MEMBER(PageBorder), 0, "Entry Point"},
        StoredCase{"border_top", "", "Page Border", "2", QM_MEMBER(PageBorder), 2, "Entry Point"},
        StoredCase{"line_spacing_5", "", "Line Spacing", "5", QM_MEMBER(LineSpacing), 1, "Set Linespacing to 100 "},
        StoredCase{"line_spacing_0", "", "Line Spacing", "0", QM_MEMBER(LineSpacing), 1, "Set Linespacing to 100 "},
        StoredCase{"orientation_2", "", "Page Orientation", "2", QM_MEMBER(PageOrientation), 0,
                   "Set PageOrientation = 0"},
        StoredCase{"paper_bin_12", "", "Paper Bin", "12", QM_MEMBER(PaperBin), 7, "Set PaperBin = 7"},
        StoredCase{"paper_bin_15", "", "Paper Bin", "15", QM_MEMBER(PaperBin), 15, "Entry Point"},
        StoredCase{"paper_bin_256", "", "Paper Bin", "256", QM_MEMBER(PaperBin), 256, "Entry Point"},
        StoredCase{"duplex_0", "", "Duplex", "0", QM_MEMBER(Duplex), 1, "Set Duplex = 1"},
        StoredCase{"duplex_4", "", "Duplex", "4", QM_MEMBER(Duplex), 1, "Set Duplex = 1"},
        StoredCase{"print_quality_3", "", "Print Quality", "3", QM_MEMBER(PrintQuality), 3, "Entry Point"},
        StoredCase{"print_quality_minus_5", "", "Print Quality", "-5", QM_MEMBER(PrintQuality), -4,
                   "Set PrintQuality = -4"},
        StoredCase{"print_quality_0", "", "Print Quality", "0", QM_MEMBER(PrintQuality), -4, "Set PrintQuality = -4"},
        StoredCase{"scale_minus_1", "", "Scale Output", "-1", QM_MEMBER(ScaleOutput), 100, "Set ScaleOutput  = 100"},
        StoredCase{"scale_0", "", "Scale Output", "0", QM_MEMBER(ScaleOutput), 0, "Entry Point"},
        StoredCase{"columns_0", "", "Columns", "0", QM_MEMBER(Columns), 1, "Set Columns = 1 "},
        StoredCase{"columns_6", "", "Columns", "6", QM_MEMBER(Columns), 1, "Set Columns = 1 "},
        StoredCase{"columns_5", "", "Columns", "5", QM_MEMBER(Columns), 5, "Entry Point"},
        StoredCase{"zoom_mode_3_resets_zoom_silently", "", "ZoomMode", "3", QM_MEMBER(Zoom), 100.0,
                   "Set ZoomMode = zmPercentage ", true},
        StoredCase{"zoom_mode_4", "", "ZoomMode", "4", QM_MEMBER(ZoomMode), 4, "Entry Point"},
        StoredCase{"measuring_system_IN", "Margins", "Measuring System", "IN", QM_MEMBER(MeasuringSystem),
                   std::string("in"), "Set MeasuringSystem= 'In'"},
        StoredCase{"measuring_system_cm", "Margins", "Measuring System", "cm", QM_MEMBER(MeasuringSystem),
                   std::string("cm"), "Entry Point"},
        StoredCase{"negative_bottom", "Margins", "Bottom", "-1", QM_MEMBER(MarginBottom), 0.5, "Set MarginBottom= 0.5"},
        StoredCase{"negative_top", "Margins", "Top", "-0.25", QM_MEMBER(MarginTop), 0.5, "Set MarginTop= 0.5"},
        StoredCase{"negative_left", "Margins", "Left", "-3", QM_MEMBER(MarginLeft), 0.5, "Set MarginLeft= 0.5"},
        StoredCase{"negative_right", "Margins", "Right", "-0.1", QM_MEMBER(MarginRight), 0.5, "Set MarginRight= 0.5"},
        StoredCase{"print_toc_in_lower_case", "", "PrintToc", "true", QM_MEMBER(PrintToc), false, "Entry Point"},
        StoredCase{"print_toc_stored_as_PrintTOC", "", "PrintTOC", "0", QM_MEMBER(PrintToc), false, "Entry Point"},
        StoredCase{"fraction_rounds_half_to_even", "", "Tab Size", "2.5", QM_MEMBER(TabSize), 2, "Entry Point"},
        StoredCase{"blanks_around_a_number", "", "Tab Size", " 4 ", QM_MEMBER(TabSize), 4, "Entry Point"},
        StoredCase{"double_word_text", "", "Color Mode", "&h1", QM_MEMBER(ColorMode), 1, "Entry Point"}),
    qm::tests::RowName{});

// The paper size check throws before the border and zoom checks, so both members keep what the
// load gave them: the stored 12 and the raw default 3. Loads whose checks run through show
// ZoomMode as 0 instead. The failure does not leave LoadOptions; it ends as one report.
TEST_F(OptionModel, AFailingCheckSkipsTheChecksAfterIt) {
    store("", "Page Border", "12");
    surfaces.surface.failPaperSize = true;
    clsOptions options;
    options.LoadOptions();
    EXPECT_EQ(options.PageBorder, 12);
    EXPECT_EQ(options.ZoomMode, 3);
    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_EQ(log.reports[0].module, "frmValidation");
    EXPECT_EQ(log.reports[0].number, 480);
}

// A text that does not convert and a number out of range take different paths. "abc" fails during
// the load and Columns becomes its default 2, not the 1 that the range check would give. The
// border 12 converts, and the later check turns it into 3. The reports come in that order, with
// number 13 for the mismatch first.
TEST_F(OptionModel, AnUnconvertibleMemberTakesItsDefaultAndTheRestLoadChecked) {
    store("", "Page Border", "12");
    store("", "Columns", "abc");
    store("", "Print Quality", "-2");
    clsOptions options;
    options.LoadOptions();
    EXPECT_EQ(options.PageBorder, 3);
    EXPECT_EQ(options.Columns, 2);
    EXPECT_EQ(options.PrintQuality, -2);
    EXPECT_EQ(options.Fonts.Count(), 14u);
    // Calls on the surface show that the checks were reached in spite of the failed conversion.
    EXPECT_FALSE(surfaces.surface.calls.empty());
    ASSERT_EQ(log.reports.size(), 2u);
    EXPECT_EQ(log.reports[0].module, "clsOptions");
    EXPECT_EQ(log.reports[0].procedure, "LoadOptions");
    EXPECT_EQ(log.reports[0].number, 13);
    EXPECT_EQ(log.reports[0].stage, "Convert Columns");
    EXPECT_EQ(log.reports[0].description, "Type mismatch: Columns \"abc\" is replaced by its default 2");
    EXPECT_EQ(log.reports[1].stage, "Set PaperBorder = 3");
    EXPECT_EQ(log.reports[1].description,
              "Invalid property value: Page Border \"12\" is out of range and is replaced by 3");
}

// In the window no reporter is installed: a stored value that gives way to its default is a
// warning naming the option, the value and the default, not the error trace's report.
TEST_F(OptionModel, WithoutAReporterAReplacedValueIsAWarningMessage) {
    // Columns is the one bad value, so exactly one message is expected, and the default it names,
    // 2, is also what the option must hold.
    store("", "Columns", "abc");
    std::vector<qm::UserMessage> messages;
    // The lambda refers to the local messages, so the earlier presenter has to be back before this
    // test returns.
    const qm::MessagePresenter presenter =
        qm::setMessagePresenter([&](const qm::UserMessage &message) { messages.push_back(message); });
    // An empty reporter displaces the one in place, which sends the replaced value to the message
    // presenter. Both setters return what they displaced, and both are restored right after the
    // load, ahead of the assertions that may end the test early.
    const qm::ErrorReporter reporter = qm::setErrorReporter({});
    clsOptions options;
    options.LoadOptions();
    qm::setErrorReporter(reporter);
    qm::setMessagePresenter(presenter);
    EXPECT_EQ(options.Columns, 2);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Type mismatch: Columns \"abc\" is replaced by its default 2");
    EXPECT_EQ(messages[0].icon, qm::MessageIcon::Warning);
    EXPECT_TRUE(log.reports.empty());
}

// A stored flag is read as the store reads it; a text that is no flag word and no number is
// reported and gives way to the default, not taken for False.
TEST_F(OptionModel, AStoredFlagThatIsNoneGivesWayToItsDefault) {
    // Of the four flags only "maybe" fails to convert. "False" turns off a flag whose default is
    // on, "1" turns on one whose default is off, and "-1" shows that a number other than 1 also
    // counts as True.
    store("", "PrintToc", "maybe");
    store("", "PrintIndex", "False");
    store("", "View Exported File", "-1");
    store("", "Count CoverSheet Pages", "1");
    clsOptions options;
    options.LoadOptions();
    EXPECT_TRUE(options.PrintToc);
    EXPECT_FALSE(options.PrintIndex);
    EXPECT_TRUE(options.ViewExportedFile);
    EXPECT_TRUE(options.CountCoverSheetPages);
    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_EQ(log.reports[0].description, "Type mismatch: PrintToc \"maybe\" is replaced by its default True");
}

// 3000000000 is a number but exceeds 2147483647, the largest 32-bit value, so the report has the
// overflow number 6 instead of 13 for a mismatch. The stage names the subkey as well as the value.
// The height beside it still loads.
TEST_F(OptionModel, AMainWindowNumberOutOfRangeOverflowsToItsDefault) {
    store("Main Window", "Width", "3000000000");
    store("Main Window", "Height", "6000");
    clsOptions options;
    options.LoadOptions();
    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_EQ(log.reports[0].number, 6);
    EXPECT_EQ(log.reports[0].stage, "Convert Main Window\\Width");
    // The default width is 0.46 of the screen's, so it is worked out here with the model's own
    // helpers instead of being written as a number that holds for one screen only.
    EXPECT_EQ(options.MainWindowWidth, qm::options::toLong(qm::options::PrimaryScreenTwips().width * 0.46));
    EXPECT_EQ(options.MainWindowHeight, 6000);
}

// ---- Room for text on the sheet ----

struct RoomCase {
    const char *name;
    // Each pair is a value name and its text. The test puts Columns in the base key and the other
    // names under Margins.
    std::vector<std::pair<std::string, std::string>> stored; // Margins or base value name, text
    std::vector<double> margins;                             // left, right, top, bottom after the load
    std::int32_t columns;
    // An empty list means that the stored values are accepted without a report.
    std::vector<std::string> stages; // of the corrections reported, in order
};

class RoomForText : public OptionModel, public ::testing::WithParamInterface<RoomCase> {};

// Loads margins and columns against a known sheet and checks both what is left of them and the
// order in which corrections were reported.
TEST_P(RoomForText, MarginsAndColumnsThatLeaveTooLittleFallBack) {
    const RoomCase &row = GetParam();
    // 12240 by 15840 twips are 8.5 by 11 inches at 1440 to the inch. The rows count on this width.
    surfaces.surface.sheet = qm::options::PageExtent{12240, 15840, 360}; // Letter
    store("", "ZoomMode", "0");
    // Orientation 0 keeps the sheet upright. With the default 1 the surface would swap the sides,
    // and the rows would have 11 inches of width instead of 8.5.
    store("", "Page Orientation", "0");
    for (const auto &[name, text] : row.stored) store(name == "Columns" ? "" : "Margins", name, text);
    clsOptions options;
    options.LoadOptions();
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // the macro's arguments. The order is left, right, top, bottom, as in the rows.
    EXPECT_EQ((std::vector<double>{options.MarginLeft, options.MarginRight, options.MarginTop, options.MarginBottom}),
              row.margins);
    EXPECT_EQ(options.Columns, row.columns);
    std::vector<std::string> stages;
    // Each report must be an invalid property value, 380, before its stage is collected, so
    // another kind of failure cannot pass as a correction.
    for (const qm::ErrorReport &report : log.reports) {
        EXPECT_EQ(report.number, 380) << report.description;
        stages.push_back(report.stage);
    }
    EXPECT_EQ(stages, row.stages);
}

// The wider margin of a pair gives way first; on a tie it is the left or the bottom one. With 5
// and 5 inches on 8.5, resetting the left to 0.5 leaves 3 inches, so the right stays. With 7.9 and
// 7.8, the first reset leaves 8.5 - 0.5 - 7.8 = 0.2, so the other follows. 4 and 3.5 leave exactly
// one inch, which is enough for one column but not for two. 20 cm and 5 cm are about 9.8 inches
// together. Columns are judged last, on the corrected margins.
INSTANTIATE_TEST_SUITE_P(Options, RoomForText,
                         ::testing::Values(RoomCase{"five_inches_each_side_the_left_gives_way",
                                                    {{"Left", "5"}, {"Right", "5"}},
                                                    {0.5, 5, 0.5, 0.5},
                                                    2,
                                                    {"Set MarginLeft= 0.5"}},
                                           RoomCase{"the_wider_margin_gives_way",
                                                    {{"Left", "1"}, {"Right", "7.6"}},
                                                    {1, 0.5, 0.5, 0.5},
                                                    2,
                                                    {"Set MarginRight= 0.5"}},
                                           RoomCase{"both_when_one_is_not_enough",
                                                    {{"Left", "7.9"}, {"Right", "7.8"}},
                                                    {0.5, 0.5, 0.5, 0.5},
                                                    2,
                                                    {"Set MarginLeft= 0.5", "Set MarginRight= 0.5"}},
                                           RoomCase{"an_inch_of_width_is_enough",
                                                    {{"Left", "4"}, {"Right", "3.5"}},
                                                    {4, 3.5, 0.5, 0.5},
                                                    1,
                                                    {"Set Columns = 1 "}},
                                           RoomCase{"top_and_bottom_over_the_page",
                                                    {{"Top", "6"}, {"Bottom", "6"}},
                                                    {0.5, 0.5, 6, 0.5},
                                                    2,
                                                    {"Set MarginBottom= 0.5"}},
                                           RoomCase{"centimetres_count_as_centimetres",
                                                    {{"Measuring System", "cm"}, {"Left", "20"}, {"Right", "5"}},
                                                    {0.5, 5, 0.5, 0.5},
                                                    2,
                                                    {"Set MarginLeft= 0.5"}},
                                           RoomCase{"five_columns_under_an_inch_each",
                                                    {{"Left", "1.5"}, {"Right", "1.5"}, {"Columns", "5"}},
                                                    {1.5, 1.5, 0.5, 0.5},
                                                    1,
                                                    {"Set Columns = 1 "}},
                                           RoomCase{"four_columns_over_an_inch_each",
                                                    {{"Left", "1.5"}, {"Right", "1.5"}, {"Columns", "4"}},
                                                    {1.5, 1.5, 0.5, 0.5},
                                                    4,
                                                    {}},
                                           RoomCase{"wide_margins_give_way_before_the_columns_are_judged",
                                                    {{"Left", "7.5"}, {"Right", "0.5"}, {"Columns", "5"}},
                                                    {0.5, 0.5, 0.5, 0.5},
                                                    5,
                                                    {"Set MarginLeft= 0.5"}}),
                         qm::tests::RowName{});

// No sheet is set, so PageExtentFor returns nothing and there is no width to measure against. The
// wide margin is then kept and not reported, instead of being taken for a refusal.
TEST_F(OptionModel, AnUnknownSheetLeavesTheMarginsAsStored) {
    store("Margins", "Left", "9");
    clsOptions options;
    options.LoadOptions();
    EXPECT_EQ(options.MarginLeft, 9);
    EXPECT_TRUE(log.reports.empty());
}

// The right margin of 10 and the default left one of 0.5 leave 11 - 10.5 = 0.5 inch, less than the
// inch required. The text differs from that of a value out of range: it gives the lack of room as
// the reason and names the value with its Margins subkey.
TEST_F(OptionModel, ARefusedMarginIsReportedWithTheRoomItLeft) {
    surfaces.surface.sheet = qm::options::PageExtent{12240, 15840, 360};
    store("Margins", "Right", "10");
    clsOptions options;
    options.LoadOptions(); // landscape by default: 11 inches across
    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_EQ(log.reports[0].module, "frmValidation");
    EXPECT_EQ(
        log.reports[0].description,
        "Invalid property value: Margins\\Right \"10\" leaves less than an inch of text width and is replaced by 0.5");
}

// ---- Fonts ----

struct FontSizeCase {
    const char *name;
    std::string stored;
    // Sizes are 16-bit, at most 32767, which is why the row with 40000 fails to convert instead of
    // failing the range check.
    std::int16_t expected;
    std::string reportedStage; // "" when the size is taken without a report
};

class StoredFontSize : public OptionModel, public ::testing::WithParamInterface<FontSizeCase> {};

// Both kinds of bad size are reported once by ReadFont; the stage tells them apart. It begins with
// "Read font Size" when the number is out of range and with "Convert" when the text gives no
// usable number.
TEST_P(StoredFontSize, IsKeptFrom1To71Else8) {
    store("Fonts\\Heading 1 Text", "Size", GetParam().stored);
    clsOptions options;
    options.LoadOptions();
    EXPECT_EQ(options.Fonts.Item("Heading 1 Text").Size, GetParam().expected);
    if (GetParam().reportedStage.empty()) {
        EXPECT_TRUE(log.reports.empty());
    } else {
        ASSERT_EQ(log.reports.size(), 1u);
        EXPECT_EQ(log.reports[0].procedure, "ReadFont");
        EXPECT_EQ(log.reports[0].stage, GetParam().reportedStage);
        // The value's full path and the stored text must stand side by side in the description.
        // Both wordings share this part, so one check serves both kinds of report.
        EXPECT_NE(log.reports[0].description.find("Fonts\\Heading 1 Text\\Size \"" + GetParam().stored + "\""),
                  std::string::npos)
            << log.reports[0].description;
    }
}

// Heading 1's default size is 10, so a size that does not convert (10) is told apart from one
// out of range (8).
INSTANTIATE_TEST_SUITE_P(
    Options, StoredFontSize,
    ::testing::Values(FontSizeCase{"zero", "0", 8, "Read font Size option for Heading 1 Text"},
                      FontSizeCase{"seventy_two", "72", 8, "Read font Size option for Heading 1 Text"},
                      FontSizeCase{"two_hundred", "200", 8, "Read font Size option for Heading 1 Text"},
                      FontSizeCase{"seventy_one", "71", 71, ""}, FontSizeCase{"one", "1", 1, ""},
                      FontSizeCase{"beyond_an_integer_takes_the_default", "40000", 10,
                                   "Convert Fonts\\Heading 1 Text\\Size"},
                      FontSizeCase{"no_number_takes_the_default", "abc", 10, "Convert Fonts\\Heading 1 Text\\Size"}),
    qm::tests::RowName{});

// A font attribute that fails to convert must not stop the ones beside it: the name and the italic
// flag stored with the bad color are still read.
TEST_F(OptionModel, AnUnconvertibleFontAttributeTakesItsDefaultAndTheRestIsRead) {
    clsOptions options;
    options.LoadOptions();
    // The font gets a color that is neither the default nor in the store. After the second load
    // into the same object, 255 then proves that the default was put in, not that the earlier
    // value was left alone.
    options.Fonts.Item("Keyword Text").Color = 0x123456;
    store("Fonts\\Keyword Text", "Color", "red");
    store("Fonts\\Keyword Text", "Name", "Arial");
    store("Fonts\\Keyword Text", "Italic", "1");
    options.LoadOptions();
    const clsFont &font = options.Fonts.Item("Keyword Text");
    EXPECT_EQ(font.Color, 255);
    EXPECT_EQ(font.Name, "Arial");
    EXPECT_TRUE(font.Italic);
    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_EQ(log.reports[0].description,
              "Type mismatch: Fonts\\Keyword Text\\Color \"red\" is replaced by its default 255");
}

// Fonts are handed out as shared pointers, so a caller may hold one across a reset. The test takes
// such a pointer first and expects the same object with new contents afterwards, not a replacement
// in the collection.
TEST_F(OptionModel, ResetFontDefaultsDeletesTheStoredFontsAndUpdatesTheFontsInPlace) {
    store("Fonts\\Keyword Text", "Name", "Arial");
    store("Fonts\\Heading 2 Text", "Size", "14");
    clsOptions options;
    options.LoadOptions();
    const std::shared_ptr<clsFont> keyword = options.Fonts.Find("Keyword Text");
    ASSERT_EQ(keyword->Name, "Arial");
    EXPECT_EQ(options.Fonts.Item("Heading 2 Text").Size, 14);

    options.ResetFontDefaults();
    EXPECT_EQ(keyword->Name, "Comic Sans MS");
    EXPECT_EQ(options.Fonts.Find("Keyword Text"), keyword);
    // The reset gives Heading 2 size 8, while a load from an empty store gives it 10; the row
    // Heading2_on_load fixes the other number.
    EXPECT_EQ(options.Fonts.Item("Heading 2 Text").Size, 8);
    EXPECT_EQ(options.Fonts.Count(), 14u);
    // The whole Fonts key is removed from the store, not just the values written above, so a later
    // load finds no stored fonts.
    EXPECT_FALSE(temp.registry().keyExists(Root::LocalMachine, BaseKey + "\\Fonts"));
    EXPECT_TRUE(log.reports.empty());
}

// Removing a category makes SaveFont fail for that one font. The values checked after it, another
// font and the window's top, show that the save carries on with fonts and with other sections.
TEST_F(OptionModel, AFontMissingAtSaveIsReportedAndTheSaveGoesOn) {
    clsOptions options;
    options.LoadOptions();
    options.Fonts.Remove("Comment Text");
    options.MainWindowTop = 77;
    options.SaveOptions();
    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_EQ(log.reports[0].procedure, "SaveFont");
    EXPECT_EQ(log.reports[0].stage, "Get Fonts object for Comment Text");
    // Nothing may be written for the missing font, not even an empty name.
    EXPECT_FALSE(stored("Fonts\\Comment Text", "Name"));
    EXPECT_EQ(stored("Fonts\\Heading 2 Text", "Size"), "10");
    EXPECT_EQ(stored("Main Window", "Top"), "77");
}

// ---- Margins in twips ----

struct MarginCase {
    const char *name;
    std::string text;
    // The unit as text. The rows show that its case does not matter here, unlike the check on a
    // stored Measuring System, which corrects "IN" to "in".
    std::string system;
    std::int32_t twips;
};

class MarginInTwips : public OptionModel, public ::testing::WithParamInterface<MarginCase> {};

// The conversion depends just on its two arguments, so no load is needed first.
TEST_P(MarginInTwips, RoundsHalvesToEven) {
    clsOptions options;
    EXPECT_EQ(options.CalculateMarginInTwips(GetParam().text, GetParam().system), GetParam().twips);
    EXPECT_TRUE(log.reports.empty());
}

// An inch is 1440 twips and a centimetre counts as 567. 1.5 cm gives 850.5 and goes down to 850,
// 2.5 cm gives 1417.5 and goes up to 1418: the even neighbour each time. An unknown or empty unit
// gives 360 whatever the text says, and since the text is then not converted, "abc" with "pt"
// causes no report.
INSTANTIATE_TEST_SUITE_P(Options, MarginInTwips,
                         ::testing::Values(MarginCase{"half_inch", "0.5", "in", 720},
                                           MarginCase{"inches_in_capitals", "1", "IN", 1440},
                                           MarginCase{"one_and_a_half_cm_rounds_down_to_even", "1.5", "cm", 850},
                                           MarginCase{"two_and_a_half_cm_rounds_up_to_even", "2.5", "Cm", 1418},
                                           MarginCase{"millimetres_are_unknown", "0.5", "mm", 360},
                                           MarginCase{"no_system", "7", "", 360},
                                           MarginCase{"unknown_system_ignores_the_text", "abc", "pt", 360}),
                         qm::tests::RowName{});

// With a known unit the text has to be converted. When that fails the result is 0, not the 360 of
// an unknown unit, and the stage quotes the text.
TEST_F(OptionModel, AMarginThatIsNoNumberGivesZeroAndIsReported) {
    clsOptions options;
    EXPECT_EQ(options.CalculateMarginInTwips("abc", "in"), 0);
    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_EQ(log.reports[0].procedure, "CalculateMarginInTwips");
    EXPECT_EQ(log.reports[0].stage, "Convert Inches to twips. inches= abc");
}

TEST_F(OptionModel, CentimetreMarginsReachTheValidationSurfaceInTwips) {
    store("Margins", "Measuring System", "cm");
    store("Margins", "Top", "1.5");
    store("Margins", "Left", "2");
    clsOptions options;
    options.LoadOptions();
    const std::vector<std::string> expected = {"Bottom 284", "Left 1134", "Right 284", "Top 850", "LoadTextArea"};
    EXPECT_EQ(surfaces.surface.calls, expected);
}

// ---- Save and load ----

TEST_F(OptionModel, SaveWritesTheStoredNamesAndForms) {
    clsOptions options;
    options.LoadOptions();
    options.PrintToc = false;
    options.ExportPath = "";
    options.HeaderCodes.Item("Header Codes").Centre = "{Date}";
    options.SaveOptions();
    EXPECT_EQ(stored("", "PrintTOC"), "0");
    EXPECT_EQ(stored("", "View Exported File"), "1");
    EXPECT_EQ(stored("", "ExportPath"), " ");
    EXPECT_EQ(stored("Header Codes", "Center"), "{Date}");
    EXPECT_EQ(stored("Margins", "Top"), "0.5");
    EXPECT_EQ(stored("Fonts\\Keyword Text", "Color"), "255");
    EXPECT_EQ(stored("Fonts\\Keyword Text", "Bold"), "0");
}

// The checks run on a save as well as on a load. They correct the object itself, not just what is
// written, so Columns changes from 9 to 1 in memory and in the store.
TEST_F(OptionModel, SaveChecksBeforeWriting) {
    clsOptions options;
    options.LoadOptions();
    options.Columns = 9;
    options.SaveOptions();
    EXPECT_EQ(options.Columns, 1);
    EXPECT_EQ(stored("", "Columns"), "1");
}

// Device, ZoomMode and the window size that depends on the screen aside, the values differ from
// the defaults of an empty store, so a member forgotten by the save or the load would show. They
// also lie within the accepted ranges, as a correction would change them. A new option needs a
// line in both halves of this test.
TEST_F(OptionModel, EveryMemberSurvivesASaveAndALoad) {
    clsOptions saved;
    saved.LoadOptions();
    saved.ExportPath = "/tmp/exports";
    saved.ExportFormat = 3;
    saved.ProtoTypePrint = 1;
    saved.ColorMode = 1;
    saved.Device = "";
    saved.PageBorder = 4;
    saved.Columns = 3;
    saved.PaperSize = 9;
    saved.PageOrientation = 0;
    saved.PrintQuality = -2;
    saved.LineSpacing = 3;
    saved.Duplex = 2;
    saved.ScaleOutput = 75;
    saved.PaperBin = 14;
    saved.PrintToc = false;
    saved.PrintIndex = false;
    saved.TabSize = 5;
    saved.MeasuringSystem = "cm";
    saved.MarginTop = 1.25;
    // Zero is accepted, since the checks refuse negative margins. With 0.1 on the right, a
    // fraction that binary cannot hold exactly, the exact comparison below also requires the
    // stored text to give back the same double.
    saved.MarginBottom = 0;
    saved.MarginLeft = 2.125;
    saved.MarginRight = 0.1;
    saved.ZoomMode = 0;
    saved.Zoom = 62.5;
    saved.WatermarkBitmapFile = "mark.bmp";
    saved.CoverSheetFileName = "cover.rtf";
    saved.EarlierBuildFileName = "release-1.0/shapes.tlb";
    saved.CountCoverSheetPages = true;
    saved.DocumentAllTypes = false;
    saved.ShowRestrictedMembers = true;
    saved.ViewExportedFile = false;
    saved.MainWindowTop = -120;
    saved.MainWindowLeft = 300;
    saved.MainWindowWidth = 9000;
    saved.MainWindowHeight = 7000;
    saved.HeaderCodes.Item("Footer Codes").Left = "{Time}";
    clsFont &identifier = saved.Fonts.Item("Identifier Text");
    // The values follow the order name, size, color, bold, italic, underline. Assigning through
    // the reference changes the font inside the collection, so the save sees it.
    identifier = {"Arial", 12, 0x123456, true, true, true};
    saved.SaveOptions();

    // A second object starts without the values set above, so what it holds after the load can
    // have come only from the store or from defaults.
    clsOptions loaded;
    loaded.LoadOptions();
    // Covers the first load, the save and the second load together. A report here would mean that
    // one of the values was corrected or failed to convert, and the comparisons below would then
    // say little.
    EXPECT_TRUE(log.reports.empty());
    EXPECT_EQ(loaded.ExportPath, saved.ExportPath);
    EXPECT_EQ(loaded.ExportFormat, saved.ExportFormat);
    EXPECT_EQ(loaded.ProtoTypePrint, saved.ProtoTypePrint);
    EXPECT_EQ(loaded.ColorMode, saved.ColorMode);
    EXPECT_EQ(loaded.Device, " "); // an empty text comes back as one blank
    EXPECT_EQ(loaded.PageBorder, saved.PageBorder);
    EXPECT_EQ(loaded.Columns, saved.Columns);
    EXPECT_EQ(loaded.PaperSize, saved.PaperSize);
    EXPECT_EQ(loaded.PageOrientation, saved.PageOrientation);
    EXPECT_EQ(loaded.PrintQuality, saved.PrintQuality);
    EXPECT_EQ(loaded.LineSpacing, saved.LineSpacing);
    EXPECT_EQ(loaded.Duplex, saved.Duplex);
    EXPECT_EQ(loaded.ScaleOutput, saved.ScaleOutput);
    EXPECT_EQ(loaded.PaperBin, saved.PaperBin);
    EXPECT_EQ(loaded.PrintToc, saved.PrintToc);
    EXPECT_EQ(loaded.PrintIndex, saved.PrintIndex);
    EXPECT_EQ(loaded.TabSize, saved.TabSize);
    EXPECT_EQ(loaded.MeasuringSystem, saved.MeasuringSystem);
    EXPECT_EQ(loaded.MarginTop, saved.MarginTop);
    EXPECT_EQ(loaded.MarginBottom, saved.MarginBottom);
    EXPECT_EQ(loaded.MarginLeft, saved.MarginLeft);
    EXPECT_EQ(loaded.MarginRight, saved.MarginRight);
    EXPECT_EQ(loaded.ZoomMode, saved.ZoomMode);
    EXPECT_EQ(loaded.Zoom, saved.Zoom);
    EXPECT_EQ(loaded.WatermarkBitmapFile, saved.WatermarkBitmapFile);
    EXPECT_EQ(loaded.CoverSheetFileName, saved.CoverSheetFileName);
    EXPECT_EQ(loaded.EarlierBuildFileName, saved.EarlierBuildFileName);
    EXPECT_EQ(loaded.CountCoverSheetPages, saved.CountCoverSheetPages);
    EXPECT_EQ(loaded.DocumentAllTypes, saved.DocumentAllTypes);
    EXPECT_EQ(loaded.ShowRestrictedMembers, saved.ShowRestrictedMembers);
    EXPECT_EQ(loaded.ViewExportedFile, saved.ViewExportedFile);
    EXPECT_EQ(loaded.MainWindowTop, saved.MainWindowTop);
    EXPECT_EQ(loaded.MainWindowLeft, saved.MainWindowLeft);
    EXPECT_EQ(loaded.MainWindowWidth, saved.MainWindowWidth);
    EXPECT_EQ(loaded.MainWindowHeight, saved.MainWindowHeight);
    // Only the left part of the footer was changed. The other five texts check that defaults are
    // saved and read back unchanged too.
    for (const char *key : {"Header Codes", "Footer Codes"}) {
        EXPECT_EQ(loaded.HeaderCodes.Item(key).Left, saved.HeaderCodes.Item(key).Left) << key;
        EXPECT_EQ(loaded.HeaderCodes.Item(key).Centre, saved.HeaderCodes.Item(key).Centre) << key;
        EXPECT_EQ(loaded.HeaderCodes.Item(key).Right, saved.HeaderCodes.Item(key).Right) << key;
    }
    // Walks the saved fonts, so each category is compared, the changed Identifier Text and the
    // untouched ones alike. The category is added to the message to tell which font failed.
    for (const auto &[category, font] : saved.Fonts) {
        const clsFont &back = loaded.Fonts.Item(category);
        EXPECT_EQ(back.Name, font->Name) << category;
        EXPECT_EQ(back.Size, font->Size) << category;
        EXPECT_EQ(back.Color, font->Color) << category;
        EXPECT_EQ(back.Bold, font->Bold) << category;
        EXPECT_EQ(back.Italic, font->Italic) << category;
        EXPECT_EQ(back.Underline, font->Underline) << category;
    }
}

// ---- The main window's default placement ----

TEST_F(OptionModel, MainWindowDefaultsToAShareOfTheScreen) {
    // QGuiApplication keeps referring to argc and argv for as long as it exists, so they are
    // static and outlive it.
    static int argc = 1;
    static char program[] = "options_tests";
    static char *argv[] = {program, nullptr};
    // Qt allows one application object at a time, and this one lasts just for the test. The
    // platform is not chosen here: the run has to select the offscreen one, or the assertions on
    // the screen's size stop the test.
    const QGuiApplication application(argc, argv);
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Has to end the test on failure, since the following lines read the screen through this
    // pointer.
    ASSERT_NE(screen, nullptr);
    // The offscreen platform's screen: 800 by 800 pixels at 96 dots per inch, 12000 twips a side.
    ASSERT_EQ(screen->geometry().width(), 800);
    ASSERT_EQ(screen->geometry().height(), 800);
    ASSERT_EQ(screen->logicalDotsPerInchX(), 96);
    clsOptions options;
    options.LoadOptions();
    EXPECT_EQ(options.MainWindowWidth, 5520);  // × 0.46
    EXPECT_EQ(options.MainWindowHeight, 9000); // × 0.75
}

} // namespace

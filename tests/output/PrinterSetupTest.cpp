// Printer set-up on real surfaces: what InitialisePrinter gives the preview surface and the
// options dialog's sample, what a refused printer or an unknown paper does, the fonts and
// styles of the text categories, and the print dialog's page range.

#include "output/OutputSurfaces.h"
#include "output/PrinterSetup.h"
#include "output/RunState.h"

#include "FreshOptions.h"
#include "TestRunState.h"
#include "ReportLog.h"
#include "RowName.h"
#include "options/OptionModel.h"

#include "qm/surface/Surface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qm::options::Options;
using qm::output::run;
using qm::surface::Surface;
using qm::testing::ReportLog;

// Each test gets its own object of this fixture, so run state, options and report log start anew
// every time. Tests change the global Options(), call InitialisePrinter on a surface and then read
// that surface, run().ActivePrinter and the collected reports. Calls such as SetFonts and
// DefineTextStyles take no surface: they work on the one made active, so InitialisePrinter has to
// come before them.
class PrinterSetup : public ::testing::Test {
    qm::testing::TestRunState runState_;
    qm::testing::FreshOptions options_; // the defaults of an empty store, checked

protected:
    // Stages come back in the order reported. Comparing the whole vector therefore also shows that
    // nothing else was reported.
    std::vector<std::string> reportedStages() const {
        std::vector<std::string> stages;
        for (const qm::ErrorReport &report : reports_.reports) stages.push_back(report.stage);
        return stages;
    }

    ReportLog reports_;
};

struct Spacing {
    std::int32_t option;
    double percent;
};

// Built from the fixture and WithParamInterface, because TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class LineSpacing : public PrinterSetup, public ::testing::WithParamInterface<Spacing> {};

TEST_P(LineSpacing, FollowsTheOption) {
    Options().LineSpacing = GetParam().option;
    Surface surface;
    qm::output::InitialisePrinter(surface);
    EXPECT_EQ(surface.LineSpacing(), GetParam().percent);
}

// The percentages do not rise with the option: 3 gives 200, but 4 gives 50. A formula that fits
// the first three rows would fail the last.
INSTANTIATE_TEST_SUITE_P(Options, LineSpacing,
                         ::testing::Values(Spacing{1, 100}, Spacing{2, 150}, Spacing{3, 200}, Spacing{4, 50}),
                         [](const auto &row) { return "option" + std::to_string(row.param.option); });

TEST_F(PrinterSetup, AppliesTheOptionsAndMakesTheSurfaceActive) {
    Options().Columns = 2;
    // The margins below are in centimetres and come out in twips at a whole 567 to the centimetre:
    // 2 cm gives 1134. The exact 1440 / 2.54 (about 566.93) would make the 2.5 cm margin 1417 and
    // not the expected 1418.
    Options().MeasuringSystem = "cm";
    Options().MarginTop = 2;
    Options().MarginLeft = 1.5;
    Options().MarginRight = 1;
    Options().MarginBottom = 2.5;
    Options().PageOrientation = 1; // landscape
    Options().PageBorder = 4;
    Options().ScaleOutput = 90;
    Surface surface;
    // The indent and the old style are put there first, so that the zeros checked below prove a
    // reset and not just a new surface's defaults.
    surface.setIndentLeft(300);
    surface.Styles().Add(QStringLiteral("Old"));

    qm::output::InitialisePrinter(surface);

    EXPECT_EQ(run().ActivePrinter, &surface);
    EXPECT_EQ(surface.Columns(), 2);
    EXPECT_EQ(surface.MarginTop(), 1134);
    EXPECT_EQ(surface.MarginLeft(), 850); // 850.5 halves to even
    EXPECT_EQ(surface.MarginRight(), 567);
    EXPECT_EQ(surface.MarginBottom(), 1418); // 1417.5 halves to even
    // Writing starts at the top margin, so this equals MarginTop.
    EXPECT_EQ(surface.CurrentY(), 1134);
    EXPECT_EQ(surface.PageOrientation(), 1);
    // Landscape has to reach the page's measurements too, not only the stored orientation.
    EXPECT_GT(surface.PageWidth(), surface.PageHeight());
    EXPECT_EQ(surface.PageBorder(), 4);
    EXPECT_EQ(surface.ScaleOutput(), 90);
    EXPECT_EQ(surface.IndentLeft(), 0);
    EXPECT_EQ(surface.PenWidth(), 1);
    EXPECT_EQ(surface.Styles().Count(), 0);
    EXPECT_TRUE(reports_.reports.empty());
}

// The saved zoom of 150 lies above the sample's upper limit of 100, so taking it over would show
// at once. The sample stays at its own 60.
TEST_F(PrinterSetup, ThePreviewTakesTheSavedZoomAndTheSampleKeepsItsOwn) {
    Options().Zoom = 150;
    Options().ZoomMode = 0;
    qm::output::OutputSurfaces surfaces;
    Surface sample;
    // The sample is an ordinary Surface told apart by its control name, so the name must be set
    // before InitialisePrinter runs.
    sample.setControlName(QString::fromLatin1(qm::output::SampleSurfaceName));
    sample.setZoom(60);

    qm::output::InitialisePrinter(surfaces.preview());
    qm::output::InitialisePrinter(sample);

    EXPECT_EQ(surfaces.preview().ZoomMin(), 25);
    EXPECT_EQ(surfaces.preview().ZoomMax(), 400);
    EXPECT_EQ(surfaces.preview().Zoom(), 150);
    EXPECT_EQ(surfaces.preview().ZoomMode(), 0);
    EXPECT_EQ(sample.ZoomMin(), 25);
    EXPECT_EQ(sample.ZoomMax(), 100);
    EXPECT_EQ(sample.Zoom(), 60);
    // The surface initialised last is the active one.
    EXPECT_EQ(run().ActivePrinter, &sample);
}

TEST_F(PrinterSetup, ARefusedPrinterFallsBackToTheDefaultUnreported) {
    Options().Device = "  No Such Printer Anywhere  ";
    // A column count other than the default of 1 shows that set-up went on after the printer was
    // refused.
    Options().Columns = 3;
    Surface surface;
    qm::output::InitialisePrinter(surface);
    EXPECT_EQ(surface.Device(), QString());
    EXPECT_EQ(surface.Columns(), 3);
    EXPECT_TRUE(reports_.reports.empty());
}

TEST_F(PrinterSetup, AnUnknownPaperIsReportedAndEndsTheSetUp) {
    Options().PaperSize = 9999;
    Options().Columns = 3;
    Surface surface;
    qm::output::InitialisePrinter(surface);
    EXPECT_EQ(reportedStages(), std::vector<std::string>{"Set Papersize = 9999"});
    // One column is what a surface has before set-up; the 3 asked for never arrived.
    EXPECT_EQ(surface.Columns(), 1); // the steps after the failure did not run
    // The surface is active even though set-up ended early, so later output calls still have a
    // target.
    EXPECT_EQ(run().ActivePrinter, &surface);
}

TEST_F(PrinterSetup, EveryCategoryBecomesANamedStyle) {
    Surface surface;
    qm::output::InitialisePrinter(surface);
    // Changed after InitialisePrinter but before DefineTextStyles: the styles take the fonts as
    // the options hold them when they are defined.
    Options().Fonts.Item("Keyword Text").Color = 0x0000FF;
    Options().Fonts.Item("Heading 1 Text").Size = 16;
    qm::output::DefineTextStyles();
    EXPECT_EQ(surface.Styles().Count(), 14);

    qm::output::ApplyTextStyle("Heading 1 Text");
    EXPECT_EQ(surface.FontSize(), 16);
    qm::output::ApplyTextStyle("Keyword Text");
    EXPECT_EQ(surface.FontName(), QString::fromStdString(Options().Fonts.Item("Keyword Text").Name));
    EXPECT_EQ(surface.TextColor(), 0x0000FFu);
    // An unknown style changes nothing and reports nothing, whereas SetFonts reports a category it
    // cannot find.
    qm::output::ApplyTextStyle("No Such Text");
    EXPECT_EQ(surface.TextColor(), 0x0000FFu);
    EXPECT_TRUE(reports_.reports.empty());
}

TEST_F(PrinterSetup, MonochromeWritesEveryFontBlack) {
    Surface surface;
    qm::output::InitialisePrinter(surface);
    // The colour mode is changed after set-up and still takes effect, so it is read at each font
    // call. Mode 1 turns the green passed here into 0, and mode 2 lets the category's own colour
    // through.
    Options().ColorMode = 1;
    qm::output::SetFont("Arial", 12, 0x00FF00, true, true, true);
    EXPECT_EQ(surface.TextColor(), 0u);
    EXPECT_TRUE(surface.FontBold() && surface.FontItalic() && surface.FontUnderline());
    Options().ColorMode = 2;
    qm::output::SetFonts("String Text");
    EXPECT_EQ(surface.TextColor(), static_cast<qm::surface::Rgb>(Options().Fonts.Item("String Text").Color));
}

TEST_F(PrinterSetup, AMissingCategoryIsReportedWithItsStage) {
    Surface surface;
    qm::output::InitialisePrinter(surface);
    qm::output::SetFonts("Nothing Text");
    EXPECT_EQ(reportedStages(), std::vector<std::string>{"Get Fonts object for Nothing Text"});
}

TEST_F(PrinterSetup, WithoutASurfaceNothingIsWrittenOrReportedButTheMissingFont) {
    // InitialisePrinter is not called here, so no surface is active. The three font and style
    // calls pass silently; only GetPrintParameters leaves a report, and it returns false.
    qm::output::SetFont("Arial", 10, 0, false, false, false);
    qm::output::DefineTextStyles();
    qm::output::ApplyTextStyle("Keyword Text");
    std::int32_t first = 0;
    std::int32_t last = 0;
    EXPECT_FALSE(qm::output::GetPrintParameters(0, first, last));
    EXPECT_EQ(reportedStages(), std::vector<std::string>{"Call PrintDialog"});
}

// One answer to the print dialog: confirm is what the hook returns, expected what
// GetPrintParameters returns, first and last what the caller's variables hold afterwards.
struct DialogAnswer {
    const char *name;
    bool confirm;
    bool expected;
    std::int32_t first;
    std::int32_t last;
};

class PrintParameters : public PrinterSetup, public ::testing::WithParamInterface<DialogAnswer> {};

TEST_P(PrintParameters, ComeFromTheDialog) {
    Surface surface;
    qm::output::InitialisePrinter(surface);
    // Two breaks make three pages, which is the range 1 to 3 offered to the dialog.
    surface.StartDocument();
    surface.BreakPage();
    surface.BreakPage();
    surface.EndDocument();
    int offeredFirst = 0;
    int offeredLast = 0;
    // The hook stands in for the dialog. It sets first to 2 even when it then cancels, so the
    // cancelled row proves that the change is dropped. It leaves last alone, so the confirmed row
    // keeps the offered 3.
    surface.setPrintDialogHook([&](int &first, int &last) {
        offeredFirst = first;
        offeredLast = last;
        first = 2;
        return GetParam().confirm;
    });
    // -1 is no page number, so finding it afterwards means the variable was not written.
    std::int32_t first = -1;
    std::int32_t last = -1;
    EXPECT_EQ(qm::output::GetPrintParameters(0, first, last), GetParam().expected);
    EXPECT_EQ(offeredFirst, 1);
    EXPECT_EQ(offeredLast, 3);
    EXPECT_EQ(first, GetParam().first);
    EXPECT_EQ(last, GetParam().last);
}

INSTANTIATE_TEST_SUITE_P(Answers, PrintParameters,
                         ::testing::Values(DialogAnswer{"confirmed", true, true, 2, 3},
                                           DialogAnswer{"cancelled", false, false, -1, -1}),
                         [](const auto &row) { return std::string(row.param.name); });

} // namespace

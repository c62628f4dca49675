// The page dressing: the macro values per document section, the header and footer
// texts from the header codes, the header and footer font on the surface (black when printing
// in monochrome), the watermark centred on the page, and failures reported without stopping.

#include "output/PageDressing.h"

#include "FreshOptions.h"
#include "TestRunState.h"
#include "ReportLog.h"
#include "RowName.h"
#include "common/ProcedureTrace.h"
#include "options/OptionModel.h"
#include "output/RunState.h"

#include <qm/surface/Surface.h>

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QLocale>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using qm::options::clsFont;
using qm::options::clsHeaderCode;
using qm::options::Options;
using qm::output::GetFooterText;
using qm::output::GetHeaderText;
using qm::output::GetMacroValue;
using qm::output::PageDressing;
using qm::surface::Surface;

using qm::testing::ReportLog;

// Only the blue byte is set: 0x80, or 128, with red and green at 0.
constexpr std::int32_t DarkBlue = 0x800000; // red + 256 × green + 65536 × blue

// Fills the option model's header codes and fonts directly, without the settings store, on a
// fresh run state and fresh options.
class PageDressingTest : public ::testing::Test {
    // Declared before the surface and the dressing, so the fresh run state and options exist
    // before those are constructed and are destroyed after them.
    qm::testing::TestRunState runState_;
    qm::testing::FreshOptions options_;

protected:
    // Sets up a body page in colour with known header codes, font and names. Tests change single
    // values from here, and a page exists only once a test calls StartDocument itself.
    void SetUp() override {
        Options().HeaderCodes.Clear();
        addCodes("Header Codes", "{Component Name}", "{Blank}", "{Class Name}");
        addCodes("Footer Codes", "{Page Number}", "{Datetime}", "{File Name}");
        Options().Fonts.Clear();
        auto font = std::make_shared<clsFont>();
        font->Name = "Comic Sans MS";
        font->Size = 8;
        font->Color = DarkBlue;
        font->Bold = true;
        Options().Fonts.Add("Page Header Text", font);
        Options().ColorMode = 2;

        // The page number macro reads its number from this surface, and fails when the pointer is
        // null.
        qm::output::run().ActivePrinter = &surface;
        qm::output::run().DocumentSection = qm::output::SectionBody;
        qm::output::run().CurrentComponentName = "Bar (1.0)";
        qm::output::run().CurrentClassName = "Foo";
        qm::output::run().CurrentFileName = "C:\\Windows\\System32\\bar.dll";
    }

    // Stores one set of left, centre and right codes under the key that the header or footer text
    // is looked up by. The key is matched without regard to case.
    static void addCodes(const std::string &key, const std::string &left, const std::string &centre,
                         const std::string &right) {
        auto codes = std::make_shared<clsHeaderCode>();
        codes->Left = left;
        codes->Centre = centre;
        codes->Right = right;
        Options().HeaderCodes.Add(key, codes);
    }

    // Returns a reference to the stored font, so a test can change it in place before dressing the
    // page.
    static clsFont &headerFont() { return Options().Fonts.Item("Page Header Text"); }

    Surface surface;
    PageDressing dressing{surface};
};

// ---- Macro values per document section ----

struct MacroRow {
    std::string name;
    // As the rows below use it: 1 is the body, 2 the index, 3 the contents and 4 the cover sheet.
    std::int32_t section;
    std::string macro;
    std::string expected;
};

class MacroValueTest : public PageDressingTest, public ::testing::WithParamInterface<MacroRow> {};

TEST_P(MacroValueTest, GivesTheSectionsValue) {
    const MacroRow &row = GetParam();
    // Replaces the body section chosen in SetUp; the names in the run state stay filled, so an
    // empty result comes from the section and not from a missing name.
    qm::output::run().DocumentSection = row.section;
    EXPECT_EQ(GetMacroValue(row.macro), row.expected);
}

// These three must equal the names that SetUp puts in the run state, or the rows that expect them
// fail.
const std::string Component = "Bar (1.0)";
const std::string Class = "Foo";
const std::string File = "C:\\Windows\\System32\\bar.dll";

// The rows start no document, which is why the page number macro gives "Page 0". Text that is not
// a known macro comes back unchanged, bytes outside ASCII included.
INSTANTIATE_TEST_SUITE_P(
    Sections, MacroValueTest,
    ::testing::Values(
        // Body: everything known.
        MacroRow{"body class", 1, "{Class Name}", Class}, MacroRow{"body component", 1, "{Component Name}", Component},
        MacroRow{"body file", 1, "{File Name}", File},
        // Index: only the class is empty.
        MacroRow{"index class", 2, "{Class Name}", ""}, MacroRow{"index component", 2, "{Component Name}", Component},
        MacroRow{"index file", 2, "{File Name}", File},
        // Contents and cover sheet: all three empty.
        MacroRow{"contents class", 3, "{Class Name}", ""}, MacroRow{"contents component", 3, "{Component Name}", ""},
        MacroRow{"contents file", 3, "{File Name}", ""}, MacroRow{"cover class", 4, "{Class Name}", ""},
        MacroRow{"cover component", 4, "{Component Name}", ""}, MacroRow{"cover file", 4, "{File Name}", ""},
        // A section number outside 1 to 4 counts as the body.
        MacroRow{"other section class", 0, "{Class Name}", Class},
        MacroRow{"other section component", 5, "{Component Name}", Component},
        // Section-independent macros.
        MacroRow{"blank body", 1, "{Blank}", " "}, MacroRow{"blank cover", 4, "{Blank}", " "},
        MacroRow{"page number body", 1, "{Page Number}", "Page 0"},
        MacroRow{"page number contents", 3, "{Page Number}", "Page 0"},
        // Anything else is the text itself: names are exact and case-sensitive.
        MacroRow{"DateTime other case", 1, "{DateTime}", "{DateTime}"},
        MacroRow{"class name lower case", 1, "{class name}", "{class name}"},
        MacroRow{"blank without braces", 1, "Blank", "Blank"},
        MacroRow{"macro with a space", 1, " {Blank}", " {Blank}"},
        MacroRow{"plain text", 3, "Confidential", "Confidential"}, MacroRow{"empty text", 1, "", ""},
        MacroRow{"utf8 text", 1, "Entwurf \xc3\xa4\xe2\x82\xac", "Entwurf \xc3\xa4\xe2\x82\xac"}),
    qm::tests::RowName{});

TEST_F(PageDressingTest, PageNumberIsTheActiveSurfacesCurrentPage) {
    // Opens page 1; the two page breaks then lead to page 3.
    surface.StartDocument();
    surface.BreakPage();
    surface.BreakPage();
    EXPECT_EQ(GetMacroValue("{Page Number}"), "Page 3");
}

TEST_F(PageDressingTest, FailingMacroIsNotKnownAndReportsNothing) {
    ReportLog log;
    // Without an active surface the page number cannot be read. The macro then gives a fixed text
    // instead of an error, and the log stays empty.
    qm::output::run().ActivePrinter = nullptr;
    EXPECT_EQ(GetMacroValue("{Page Number}"), "Not known");
    EXPECT_TRUE(log.reports.empty());
}

// Each value is one of those taken just before and just after the call, so that a second or
// a day turning over during the call does not fail the test.
TEST_F(PageDressingTest, DateAndTimeAreInTheSystemsLongFormats) {
    // The expected values are built with the same system locale and long format, so the test does
    // not depend on the language of the machine.
    const QLocale locale = QLocale::system();
    const auto date = [&] { return locale.toString(QDate::currentDate(), QLocale::LongFormat).toStdString(); };
    const auto time = [&] { return locale.toString(QTime::currentTime(), QLocale::LongFormat).toStdString(); };

    std::string before = date();
    std::string value = GetMacroValue("{Date}");
    std::string after = date();
    EXPECT_TRUE(value == before || value == after) << value;
    EXPECT_FALSE(value.empty());

    before = time();
    value = GetMacroValue("{Time}");
    after = time();
    EXPECT_TRUE(value == before || value == after) << value;
    EXPECT_FALSE(value.empty());

    const auto both = [&] {
        // Date and time are taken from a single reading of the clock, so they cannot come from
        // either side of midnight. Two spaces separate them.
        const QDateTime now = QDateTime::currentDateTime();
        return locale.toString(now.date(), QLocale::LongFormat).toStdString() + "  " +
               locale.toString(now.time(), QLocale::LongFormat).toStdString();
    };
    before = both();
    value = GetMacroValue("{Datetime}");
    after = both();
    EXPECT_TRUE(value == before || value == after) << value;
}

// ---- Header and footer texts ----

TEST_F(PageDressingTest, HeaderOfABodyPageJoinsTheThreeSections) { EXPECT_EQ(GetHeaderText(), "Bar (1.0)| |Foo"); }

TEST_F(PageDressingTest, FooterUsesTheFooterCodes) {
    // Replaces the date and time, which change between calls, by a fixed space so that the whole
    // footer can be compared.
    Options().HeaderCodes.Item("Footer Codes").Centre = "{Blank}";
    surface.StartDocument();
    EXPECT_EQ(GetFooterText(), "Page 1| |" + File);
}

TEST_F(PageDressingTest, SectionsMayHoldAnyText) {
    clsHeaderCode &header = Options().HeaderCodes.Item("Header Codes");
    header.Left = "Draft";
    // Not a macro, since the known name is "{Datetime}" and case counts, so it appears as written.
    header.Centre = "{DateTime}";
    // An empty section keeps its separator, so the text ends with a bar and still has three parts.
    header.Right = "";
    EXPECT_EQ(GetHeaderText(), "Draft|{DateTime}|");
}

TEST_F(PageDressingTest, ContentsHeaderHasEmptySections) {
    // In the contents the component and class names are empty, but the blank macro still gives its
    // space, which leaves "| |".
    qm::output::run().DocumentSection = qm::output::SectionContents;
    EXPECT_EQ(GetHeaderText(), "| |");
}

TEST_F(PageDressingTest, CodeKeysIgnoreCase) {
    Options().HeaderCodes.Clear();
    // Stored under a lower-case key, while the header is found under "Header Codes" in the other
    // tests.
    addCodes("header codes", "{Class Name}", "x", "y");
    EXPECT_EQ(GetHeaderText(), "Foo|x|y");
}

TEST_F(PageDressingTest, MissingHeaderCodesAreReported) {
    ReportLog log;
    Options().HeaderCodes.Remove("Header Codes");
    // The failure is reported once as a warning and the caller gets an empty text, so it can carry
    // on.
    EXPECT_EQ(GetHeaderText(), "");
    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_EQ(log.reports[0].module, "basCommonRoutines");
    EXPECT_EQ(log.reports[0].procedure, "GetHeaderText");
    EXPECT_EQ(log.reports[0].number, 5);
    EXPECT_EQ(log.reports[0].severity, qm::ES_WARNING);
    EXPECT_EQ(log.reports[0].stage, "Get Header Codes object");
}

TEST_F(PageDressingTest, MissingFooterCodesAreReported) {
    ReportLog log;
    // Only the footer set is removed. The report carries the footer's own procedure name, which
    // tells the two lookups apart.
    Options().HeaderCodes.Remove("Footer Codes");
    EXPECT_EQ(GetFooterText(), "");
    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_EQ(log.reports[0].procedure, "GetFooterText");
    EXPECT_EQ(log.reports[0].number, 5);
}

// ---- Header and footer on the surface ----

TEST_F(PageDressingTest, HeaderSetsTheFontAndTheText) {
    // The name, size and styles set here differ from those in SetUp, so the checks below show that
    // the values are read from the option model when the header is printed.
    clsFont &font = headerFont();
    font.Name = "DejaVu Serif";
    font.Size = 11;
    font.Bold = false;
    font.Italic = true;
    font.Underline = true;
    // The page must be open before the header is printed, because the checks below look at the
    // band drawn on page 1.
    surface.StartDocument();
    dressing.PrintPageHeader();

    EXPECT_EQ(surface.HeaderText(), QStringLiteral("Bar (1.0)| |Foo"));
    EXPECT_EQ(surface.HeaderFooterFontName(), QStringLiteral("DejaVu Serif"));
    EXPECT_DOUBLE_EQ(surface.HeaderFooterFontSize(), 11.0);
    EXPECT_FALSE(surface.HeaderFooterFontBold());
    EXPECT_TRUE(surface.HeaderFooterFontItalic());
    EXPECT_TRUE(surface.HeaderFooterFontUnderline());
    // The option model keeps the colour as a signed number and the surface as its own colour type,
    // hence the cast before comparing.
    EXPECT_EQ(surface.HeaderFooterColor(), static_cast<qm::surface::Rgb>(DarkBlue));

    // The page is dressed with it: the left and right sections drawn, the blank centre not.
    const qm::surface::PageBand &band = surface.page(1).header;
    EXPECT_EQ(band.text, QStringLiteral("Bar (1.0)| |Foo"));
    ASSERT_EQ(band.runs.size(), 2u);
    EXPECT_EQ(band.runs[0].text, QStringLiteral("Bar (1.0)"));
    EXPECT_EQ(band.runs[1].text, QStringLiteral("Foo"));
    EXPECT_EQ(band.runs[0].font.family, QStringLiteral("DejaVu Serif"));
    EXPECT_TRUE(band.runs[0].font.italic);
}

TEST_F(PageDressingTest, FooterUsesTheSamePageHeaderFont) {
    // There is no font entry for the footer; changing the header font to 9 points changes the
    // footer too.
    headerFont().Size = 9;
    surface.StartDocument();
    dressing.PrintPageFooter();

    const QString expected = QString::fromStdString("Page 1|" + GetMacroValue("{Datetime}") + "|" + File);
    // The date and time may have turned over; compare the stable parts.
    EXPECT_TRUE(surface.FooterText().startsWith(QStringLiteral("Page 1|")));
    EXPECT_TRUE(surface.FooterText().endsWith(QString::fromStdString("|" + File)));
    // The expected text serves only for its length here, since its date and time were read in a
    // separate call.
    EXPECT_EQ(surface.FooterText().size(), expected.size());
    EXPECT_EQ(surface.HeaderFooterFontName(), QStringLiteral("Comic Sans MS"));
    EXPECT_DOUBLE_EQ(surface.HeaderFooterFontSize(), 9.0);
    EXPECT_TRUE(surface.HeaderFooterFontBold());
    // Printing the footer sets the shared font but leaves the header text empty.
    EXPECT_EQ(surface.HeaderText(), QString());
}

TEST_F(PageDressingTest, MonochromeHeaderIsBlackWhateverTheFontColour) {
    Options().ColorMode = 1;
    // Green is put in first, so that black can only come from the call and not from an initial
    // value. It is set again before the footer, because the header call has already turned the
    // colour black.
    surface.setHeaderFooterColor(0x00FF00);
    dressing.PrintPageHeader();
    EXPECT_EQ(surface.HeaderFooterColor(), 0u);
    surface.setHeaderFooterColor(0x00FF00);
    dressing.PrintPageFooter();
    EXPECT_EQ(surface.HeaderFooterColor(), 0u);
}

TEST_F(PageDressingTest, ColourOnlyInColorModeTwo) {
    Options().ColorMode = 0; // out of range: not colour
    dressing.PrintPageHeader();
    EXPECT_EQ(surface.HeaderFooterColor(), 0u);
    // Back in mode 2 the same dressing object prints in dark blue, so the mode is read at each
    // call and not kept from the first one.
    Options().ColorMode = 2;
    dressing.PrintPageHeader();
    EXPECT_EQ(surface.HeaderFooterColor(), static_cast<qm::surface::Rgb>(DarkBlue));
}

TEST_F(PageDressingTest, MissingHeaderCodesAreReportedAndTheDressingGoesOn) {
    ReportLog log;
    Options().HeaderCodes.Remove("Header Codes");
    surface.StartDocument();
    // Only the header codes are missing, so the font lookup and the whole footer still succeed and
    // exactly one report is expected.
    dressing.PrintPageHeaderFooter();

    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_EQ(log.reports[0].module, "basCommonRoutines");
    EXPECT_EQ(log.reports[0].procedure, "GetHeaderText");
    EXPECT_EQ(log.reports[0].severity, qm::ES_WARNING);
    // The header font was still set, the header text is what GetHeaderText gave, and the
    // footer was dressed as usual.
    EXPECT_EQ(surface.HeaderFooterFontName(), QStringLiteral("Comic Sans MS"));
    EXPECT_EQ(surface.HeaderText(), QString());
    EXPECT_TRUE(surface.FooterText().startsWith(QStringLiteral("Page 1|")));
}

TEST_F(PageDressingTest, MissingFontIsReportedAndLeavesTheTextAsItWas) {
    ReportLog log;
    // Without the font both parts stop before they set their text, so the old texts stay. This
    // differs from missing header codes, where the header text becomes empty.
    Options().Fonts.Clear();
    surface.setHeaderText(QStringLiteral("old|header|text"));
    surface.setFooterText(QStringLiteral("old|footer|text"));
    dressing.PrintPageHeaderFooter();

    // One report comes from each part: the failure in the header does not keep the footer from
    // being tried.
    ASSERT_EQ(log.reports.size(), 2u);
    EXPECT_EQ(log.reports[0].module, "frmPreview");
    EXPECT_EQ(log.reports[0].procedure, "PrintPageHeader");
    EXPECT_EQ(log.reports[0].stage, "Get Page Header Text font");
    EXPECT_EQ(log.reports[0].number, 5);
    EXPECT_EQ(log.reports[1].procedure, "PrintPageFooter");
    EXPECT_EQ(surface.HeaderText(), QStringLiteral("old|header|text"));
    EXPECT_EQ(surface.FooterText(), QStringLiteral("old|footer|text"));
}

TEST_F(PageDressingTest, HeaderFooterDressesEveryPart) {
    QImage image(120, 60, QImage::Format_RGB32);
    // Qt leaves the pixels of a new image uninitialised, so they are filled before the image is
    // drawn.
    image.fill(Qt::gray);
    dressing.setWatermarkPicture(image);
    surface.StartDocument();
    // One call draws the watermark and sets both the header and the footer, as the three checks
    // below confirm.
    dressing.PrintPageHeaderFooter();

    const qm::surface::Page &page = surface.page(1);
    EXPECT_EQ(page.pictures.size(), 1u);
    EXPECT_EQ(page.header.text, QStringLiteral("Bar (1.0)| |Foo"));
    EXPECT_TRUE(page.footer.text.startsWith(QStringLiteral("Page 1|")));
}

TEST_F(PageDressingTest, HeaderFooterOnEveryNewPage) {
    surface.setNewPageHandler([this] { dressing.PrintPageHeaderFooter(); });
    // Dressing at the end of a page replaces what was set at its start. Page 1 starts while the
    // class is "Foo" but shows "Second", which became current before the page break.
    surface.setEndPageHandler([this] { dressing.PrintPageHeaderFooter(); });
    surface.StartDocument();
    qm::output::run().CurrentClassName = "Second";
    surface.BreakPage();
    surface.EndDocument();
    ASSERT_EQ(surface.PageCount(), 2);
    // Each page shows the values current when it ended, its own page number among them.
    EXPECT_EQ(surface.page(1).header.text, QStringLiteral("Bar (1.0)| |Second"));
    EXPECT_TRUE(surface.page(1).footer.text.startsWith(QStringLiteral("Page 1|")));
    // The last page has no page break after it and is dressed when EndDocument closes it.
    EXPECT_TRUE(surface.page(2).footer.text.startsWith(QStringLiteral("Page 2|")));
}

// ---- Watermark ----

TEST_F(PageDressingTest, WatermarkSizeComesFromTheImagesResolution) {
    QImage image(300, 100, QImage::Format_RGB32);
    // Qt stores the resolution as whole dots per metre, so 150 dpi is rounded to 5906. That gives
    // a width of about 2879.8 instead of 2880, which is why the round figure is compared with a
    // tolerance of 0.5.
    image.setDotsPerMeterX(5906); // 150 dpi
    // The two directions have different resolutions, so a mix-up of x and y would show: 100 pixels
    // at 96 dpi are about 1500 units high.
    image.setDotsPerMeterY(3780); // 96 dpi
    dressing.setWatermarkPicture(image);
    EXPECT_NEAR(dressing.watermarkWidth(), 300.0 * 1440 / (5906 * 0.0254), 1e-9);
    EXPECT_NEAR(dressing.watermarkWidth(), 2880, 0.5);
    EXPECT_NEAR(dressing.watermarkHeight(), 100.0 * 1440 / (3780 * 0.0254), 1e-9);
    EXPECT_NEAR(dressing.watermarkHeight(), 1500, 0.5);
    EXPECT_EQ(dressing.watermarkPicture().size(), QSize(300, 100));
}

TEST_F(PageDressingTest, WatermarkWithoutResolutionIs96Dpi) {
    QImage image(96, 48, QImage::Format_RGB32);
    image.setDotsPerMeterX(-1);
    image.setDotsPerMeterY(-1);
    // Confirms that Qt kept a value without meaning as a resolution, so that the fallback is
    // really what is being tested.
    ASSERT_LE(image.dotsPerMeterX(), 0);
    dressing.setWatermarkPicture(image);
    // At 96 dpi, 96 pixels are one inch, or 1440 units, and 48 pixels are half an inch, or 720.
    EXPECT_DOUBLE_EQ(dressing.watermarkWidth(), 1440.0);
    EXPECT_DOUBLE_EQ(dressing.watermarkHeight(), 720.0);
}

TEST_F(PageDressingTest, WatermarkIsCentredOnThePage) {
    QImage image(300, 150, QImage::Format_RGB32);
    image.fill(Qt::gray);
    // 300 pixels at 300 dpi are one inch, or 1440 units; the 150 rows are half of that, 720.
    image.setDotsPerMeterX(11811); // 300 dpi
    image.setDotsPerMeterY(11811);
    dressing.setWatermarkPicture(image);
    surface.StartDocument();
    dressing.PrintWaterMark();

    const double pw = dressing.watermarkWidth();
    const double ph = dressing.watermarkHeight();
    EXPECT_NEAR(pw, 1440, 0.5);
    EXPECT_NEAR(ph, 720, 0.5);
    // Half of the space left over goes on each side, so a picture 1440 units wide starts 720 units
    // left of the page centre.
    const double left = (surface.PageWidth() - pw) / 2;
    const double top = (surface.PageHeight() - ph) / 2;
    // The surface's current rectangle is left at the picture's position after the call. Code that
    // writes text afterwards has to load its own text area again.
    EXPECT_DOUBLE_EQ(surface.RectLeft(), left);
    EXPECT_DOUBLE_EQ(surface.RectTop(), top);
    EXPECT_DOUBLE_EQ(surface.RectRight(), left + pw);
    EXPECT_DOUBLE_EQ(surface.RectBottom(), top + ph);

    const qm::surface::Page &page = surface.page(1);
    ASSERT_EQ(page.pictures.size(), 1u);
    EXPECT_DOUBLE_EQ(page.pictures[0].left, left);
    EXPECT_DOUBLE_EQ(page.pictures[0].top, top);
    EXPECT_DOUBLE_EQ(page.pictures[0].right, left + pw);
    EXPECT_DOUBLE_EQ(page.pictures[0].bottom, top + ph);
    EXPECT_EQ(page.pictures[0].image.size(), QSize(300, 150));
    // The page centre is the picture's centre.
    EXPECT_DOUBLE_EQ((page.pictures[0].left + page.pictures[0].right) / 2, surface.PageWidth() / 2);
    EXPECT_DOUBLE_EQ((page.pictures[0].top + page.pictures[0].bottom) / 2, surface.PageHeight() / 2);
}

TEST_F(PageDressingTest, WatermarkFollowsTheLandscapePage) {
    QImage image(96, 96, QImage::Format_RGB32);
    image.fill(Qt::gray);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    dressing.setWatermarkPicture(image);
    // The size is set before the document starts, so page 1 is opened in landscape: 15840 by 12240
    // units are 11 by 8.5 inches, with the centre at 7920 and 6120.
    surface.setPageWidth(15840);
    surface.setPageHeight(12240);
    surface.StartDocument();
    dressing.PrintWaterMark();
    ASSERT_EQ(surface.page(1).pictures.size(), 1u);
    EXPECT_DOUBLE_EQ((surface.page(1).pictures[0].left + surface.page(1).pictures[0].right) / 2, 7920.0);
    EXPECT_DOUBLE_EQ((surface.page(1).pictures[0].top + surface.page(1).pictures[0].bottom) / 2, 6120.0);
}

TEST_F(PageDressingTest, EmptyWatermarkDrawsNothing) {
    ReportLog log;
    // Without a picture both sizes are zero, and printing neither draws nor reports anything:
    // having no watermark is a normal state.
    EXPECT_TRUE(dressing.watermarkPicture().isNull());
    EXPECT_DOUBLE_EQ(dressing.watermarkWidth(), 0.0);
    EXPECT_DOUBLE_EQ(dressing.watermarkHeight(), 0.0);
    surface.StartDocument();
    dressing.PrintWaterMark();
    dressing.PrintPageHeaderFooter();
    EXPECT_TRUE(surface.page(1).pictures.empty());
    EXPECT_TRUE(log.reports.empty());

    // Taking the picture away again leaves no watermark either.
    QImage image(10, 10, QImage::Format_RGB32);
    dressing.setWatermarkPicture(image);
    // A null image replaces the picture set just before, so the next call has nothing to draw.
    dressing.setWatermarkPicture(QImage());
    dressing.PrintWaterMark();
    EXPECT_TRUE(surface.page(1).pictures.empty());
}

TEST_F(PageDressingTest, WatermarkWithoutDocumentDoesNothing) {
    ReportLog log;
    QImage image(10, 10, QImage::Format_RGB32);
    // A picture is set on purpose, so that the lack of an open page is what keeps it from being
    // drawn. The call adds no page of its own and reports nothing.
    dressing.setWatermarkPicture(image);
    dressing.PrintPageHeaderFooter();
    EXPECT_EQ(surface.PageCount(), 0);
    EXPECT_TRUE(log.reports.empty());
}

} // namespace

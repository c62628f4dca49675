/*
 * Builds header and footer texts from the option model's codes and puts them, their font and a
 * centred watermark on a surface. A header or footer method sets the font first and then asks for
 * its text, which goes through codesText and, section by section, through GetMacroValue. The
 * macros read the run state at that moment, so dressing the same page again picks up whatever
 * class, component or file is current by then. Apart from the watermark image, nothing is kept
 * between calls.
 */
#include "output/PageDressing.h"

#include "common/ProcedureTrace.h"
#include "options/OptionModel.h"
#include "output/RunState.h"

#include <qm/surface/Surface.h>

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <exception>

namespace qm::output {

namespace {

constexpr const char *CommonModule = "basCommonRoutines";
constexpr const char *PreviewModule = "frmPreview";

// Images record dots per metre; this factor turns them into dots per inch, so 3780 dots per metre
// come out as about 96 dpi.
constexpr double MetresPerInch = 0.0254;
constexpr double DefaultDpi = 96.0;

const std::string NotKnown = "Not known";

// The system locale decides the wording and order of the date, so the same document reads
// differently under other regional settings.
std::string longDate(const QDateTime &now) {
    return QLocale::system().toString(now.date(), QLocale::LongFormat).toStdString();
}

std::string longTime(const QDateTime &now) {
    return QLocale::system().toString(now.time(), QLocale::LongFormat).toStdString();
}

std::string evaluateMacro(const std::string &text) {
    if (text == "{Class Name}") {
        // The index blanks the class name as well; the component and file names below still appear
        // on index pages.
        if (run().DocumentSection == SectionIndex || run().DocumentSection == SectionContents ||
            run().DocumentSection == SectionCoverSheet)
            return {};
        return run().CurrentClassName;
    }
    if (text == "{Component Name}") {
        if (run().DocumentSection == SectionContents || run().DocumentSection == SectionCoverSheet) return {};
        return run().CurrentComponentName;
    }
    if (text == "{File Name}") {
        if (run().DocumentSection == SectionContents || run().DocumentSection == SectionCoverSheet) return {};
        return run().CurrentFileName;
    }
    if (text == "{Date}") return longDate(QDateTime::currentDateTime());
    if (text == "{Time}") return longTime(QDateTime::currentDateTime());
    if (text == "{Datetime}") {
        const QDateTime now = QDateTime::currentDateTime(); // one moment for both halves
        return longDate(now) + "  " + longTime(now);
    }
    if (text == "{Page Number}") {
        // With no active surface there is no page to number (Basic's error 91).
        if (!run().ActivePrinter) throw Failure(91, "Object variable or With block variable not set");
        // The number goes through ReaderPageNumber first, so it need not equal the surface's own
        // CurrentPage.
        return "Page " + std::to_string(ReaderPageNumber(run().ActivePrinter->CurrentPage()));
    }
    if (text == "{Blank}") return " ";
    // The whole section has to equal a macro name. "Printed {Date}" therefore comes out as typed,
    // braces included.
    return text;
}

// The left "|" centre "|" right text of one header code record; raises when it is missing.
std::string codesText(ProcedureTrace &trace, const std::string &key) {
    trace.Stage("Get " + key + " object");
    const options::clsHeaderCode &codes = options::Options().HeaderCodes.Item(key);
    trace.Stage("Evaluate " + key);
    // Empty sections keep their bars: a record with only a centre text "Draft" gives "|Draft|",
    // and three empty sections give "||". The bars hold each text in its place, so they must not
    // be dropped for empty parts.
    const std::string left = GetMacroValue(codes.Left);
    const std::string centre = GetMacroValue(codes.Centre);
    const std::string right = GetMacroValue(codes.Right);
    return left + "|" + centre + "|" + right;
}

// Steps 1 to 4 of PrintPageHeader and PrintPageFooter: the "Page Header Text" font on the
// surface's header and footer font.
void applyHeaderFooterFont(ProcedureTrace &trace, surface::Surface &surface) {
    trace.Stage("Get Page Header Text font");
    // The record is looked up before the surface is touched. If the lookup raises, the font stays
    // as it was, and the calling method ends before it sets its text.
    const options::clsFont &font = options::Options().Fonts.Item("Page Header Text");
    trace.Stage("Set header/footer font");
    surface.setHeaderFooterFontSize(font.Size);
    surface.setHeaderFooterFontName(QString::fromStdString(font.Name));
    surface.setHeaderFooterColor(options::Options().ColorMode == 2 ? static_cast<surface::Rgb>(font.Color) : 0);
    surface.setHeaderFooterFontBold(font.Bold);
    surface.setHeaderFooterFontItalic(font.Italic);
    surface.setHeaderFooterFontUnderline(font.Underline);
}

// Twips of `pixels` at `dotsPerMetre`; 96 dpi when the image records no resolution.
double pixelsToTwips(int pixels, int dotsPerMetre) {
    // An image 96 pixels wide with no recorded resolution counts as 96 dpi and becomes one inch,
    // 1440 twips. At 11811 dots per metre, about 300 dpi, it takes 300 pixels to fill the same
    // inch.
    const double dpi = dotsPerMetre > 0 ? dotsPerMetre * MetresPerInch : DefaultDpi;
    return pixels * surface::TwipsPerInch / dpi;
}

} // namespace

// Catching here keeps a failure inside its own section: "{Page Number}" without an active surface
// gives "Not known", while the other two sections still get their values.
std::string GetMacroValue(const std::string &text) {
    // Failures are cleared silently here and reported to no one.
    try {
        return evaluateMacro(text);
    } catch (const std::exception &) {
        return NotKnown;
    }
}

std::string GetHeaderText() {
    ProcedureTrace trace(CommonModule, "GetHeaderText");
    // The empty string handed to runReported is the result when codesText fails, so
    // PrintPageHeader then sets an empty header and carries on.
    return runReported(trace, std::string(), [&] { return codesText(trace, "Header Codes"); });
}

std::string GetFooterText() {
    ProcedureTrace trace(CommonModule, "GetFooterText");
    return runReported(trace, std::string(), [&] { return codesText(trace, "Footer Codes"); });
}

// Only a reference to the surface is kept, so it has to outlive this object. The watermark starts
// as a null image, which the methods below accept.
PageDressing::PageDressing(surface::Surface &surface) : surface_(surface) {}

// QImage shares its pixels until one copy is changed, so storing it is cheap and later edits to
// the caller's image do not show up here.
void PageDressing::setWatermarkPicture(const QImage &image) { watermark_ = image; }

const QImage &PageDressing::watermarkPicture() const { return watermark_; }

double PageDressing::watermarkWidth() const {
    if (watermark_.isNull()) return 0;
    return pixelsToTwips(watermark_.width(), watermark_.dotsPerMeterX());
}

// Height uses the vertical resolution and width the horizontal one, so an image whose two
// resolutions differ keeps its true proportions.
double PageDressing::watermarkHeight() const {
    if (watermark_.isNull()) return 0;
    return pixelsToTwips(watermark_.height(), watermark_.dotsPerMeterY());
}

void PageDressing::PrintWaterMark() {
    ProcedureTrace trace(PreviewModule, "PrintWaterMark");
    runReported(trace, [&] {
        trace.Stage("Calculate watermark position");
        const double pw = watermarkWidth();
        const double ph = watermarkHeight();
        // Half of the spare space goes on each side: a picture 2880 twips wide on a page of 12240
        // runs from 4680 to 7560. A picture larger than the page gets a negative left or top and
        // sticks out equally on both sides. Right and bottom are derived from left and top, so
        // these come first.
        surface_.setRectLeft((surface_.PageWidth() - pw) / 2);
        surface_.setRectTop((surface_.PageHeight() - ph) / 2);
        surface_.setRectRight(surface_.RectLeft() + pw);
        surface_.setRectBottom(surface_.RectTop() + ph);
        trace.Stage("Draw watermark");
        surface_.setPicture(watermark_); // an empty picture draws nothing
    });
}

void PageDressing::PrintPageHeader() {
    ProcedureTrace trace(PreviewModule, "PrintPageHeader");
    runReported(trace, [&] {
        applyHeaderFooterFont(trace, surface_);
        trace.Stage("Set header text");
        // The cover sheet's pages carry no header, however often they are dressed.
        surface_.setHeaderText(run().DocumentSection == SectionCoverSheet ? QString()
                                                                          : QString::fromStdString(GetHeaderText()));
    });
}

void PageDressing::PrintPageFooter() {
    ProcedureTrace trace(PreviewModule, "PrintPageFooter");
    runReported(trace, [&] {
        applyHeaderFooterFont(trace, surface_);
        trace.Stage("Set footer text");
        // The cover sheet gets an empty text instead of being skipped, which clears a footer that
        // an earlier call left on the surface.
        surface_.setFooterText(run().DocumentSection == SectionCoverSheet ? QString()
                                                                          : QString::fromStdString(GetFooterText()));
    });
}

// The three calls each report their own failures and return normally, so a watermark that cannot
// be drawn does not cost the page its header or footer.
void PageDressing::PrintPageHeaderFooter() {
    ProcedureTrace trace(PreviewModule, "PrintPageHeaderFooter");
    runReported(trace, [&] {
        trace.Stage("Print watermark");
        PrintWaterMark();
        trace.Stage("Print page header");
        PrintPageHeader();
        trace.Stage("Print page footer");
        PrintPageFooter();
    });
}

} // namespace qm::output

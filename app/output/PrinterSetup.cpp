/*
 * Brings a surface to the state a document needs and gives each text category its font.
 * InitialisePrinter comes first: it records the surface as the ActivePrinter, through which the
 * font, style and dialog routines work, and clears the styles. DefineTextStyles then sets each
 * category's font on the surface and stores it under the category's name, so that ApplyTextStyle
 * can later switch by name alone. The set-up, the font lookup and the dialog run under
 * runReported, while setting a font and adding or applying a style drop their failures.
 */
#include "output/PrinterSetup.h"

#include "common/ProcedureTrace.h"
#include "options/OptionModel.h"
#include "output/RunState.h"

#include "qm/NumberText.h"
#include "qm/surface/Surface.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <exception>

namespace qm::output {

namespace {

constexpr const char *Module = "basCommonRoutines";
constexpr std::int32_t ColorModeMonochrome = 1;

// The one way to the surface for the routines below; before InitialisePrinter has run it throws
// instead of following a null pointer.
surface::Surface &activePrinter() {
    if (!run().ActivePrinter) throw Failure(91, "Object variable or With block variable not set");
    return *run().ActivePrinter;
}

// The option font colour as the surface draws it.
surface::Rgb drawnColor(std::int32_t color) {
    if (options::Options().ColorMode == ColorModeMonochrome) return 0;
    // Keeps the low 24 bits, the three colour bytes: -1 becomes 0xFFFFFF, white.
    return static_cast<surface::Rgb>(color) & 0xFFFFFFu;
}

surface::Rgb systemColor(QPalette::ColorRole role) {
    const QColor color = QGuiApplication::palette().color(role);
    // Red goes in the lowest byte and blue in the highest: red 1, green 2, blue 3 give 0x030201.
    return static_cast<surface::Rgb>(color.red()) | static_cast<surface::Rgb>(color.green()) << 8 |
           static_cast<surface::Rgb>(color.blue()) << 16;
}

constexpr surface::Rgb PaperColor = 0xFFFFFF;

int roundedZoom(double zoom) {
    // Written as a negated range test so that NaN, which fails every comparison, is refused too.
    // The bound also keeps the cast to int defined.
    if (!(zoom > -1e9 && zoom < 1e9)) throw Failure(6, "Overflow");
    // Under the default rounding mode halves go to the even number: 62.5 gives 62 and 63.5 gives
    // 64.
    return static_cast<int>(std::nearbyint(zoom));
}

// Margins are options in the user's measuring system and are converted to twips one by one. Each
// stage is set before its setter, so that the trace names the step under way.
void applyMargins(ProcedureTrace &trace, surface::Surface &surface) {
    options::clsOptions &options = options::Options();
    trace.Stage("Set MarginBottom = " + numberText(options.MarginBottom));
    surface.setMarginBottom(options.CalculateMarginInTwips(numberText(options.MarginBottom), options.MeasuringSystem));
    trace.Stage("Set MarginLeft = " + numberText(options.MarginLeft));
    surface.setMarginLeft(options.CalculateMarginInTwips(numberText(options.MarginLeft), options.MeasuringSystem));
    trace.Stage("Set MarginRight = " + numberText(options.MarginRight));
    surface.setMarginRight(options.CalculateMarginInTwips(numberText(options.MarginRight), options.MeasuringSystem));
    trace.Stage("Set MarginTop = " + numberText(options.MarginTop));
    surface.setMarginTop(options.CalculateMarginInTwips(numberText(options.MarginTop), options.MeasuringSystem));
}

std::string trimmed(const std::string &text) {
    const auto first = text.find_first_not_of(' ');
    // A text of spaces only ends here; substr would throw on the npos start. Otherwise "  LP1 "
    // has its first character at 2 and its last at 4, so 3 characters are kept. Tabs are not
    // trimmed.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

int lineSpacingPercent(std::int32_t option) {
    switch (option) {
    case 2: return 150;
    case 3: return 200;
    case 4: return 50;
    default: return 100;
    }
}

void InitialisePrinter(surface::Surface &surface) {
    ProcedureTrace trace(Module, "InitialisePrinter");
    // Set ahead of the reported steps, so it stays set even when one of them fails. Only the
    // address is kept: the surface must live as long as anything uses ActivePrinter.
    run().ActivePrinter = &surface;
    options::clsOptions &options = options::Options();
    // All steps share this one body, so a failure skips the steps after it and leaves those before
    // it applied.
    runReported(trace, [&] {
        const std::string device = trimmed(options.Device);
        trace.Stage("Set Device = " + device);
        try {
            surface.setDevice(QString::fromStdString(device));
        } catch (const Failure &) {
            // A failure of this second attempt is not caught here and goes on to runReported.
            surface.setDevice(QString());
        }
        trace.Stage("Set Papersize = " + std::to_string(options.PaperSize));
        surface.setPaperSize(options.PaperSize);
        trace.Stage("Set Columns = " + std::to_string(options.Columns));
        surface.setColumns(options.Columns);
        applyMargins(trace, surface);
        trace.Stage("Set CurrentY = " + numberText(options.MarginTop));
        // Reads the margin back from the surface, where it is already in twips, so applyMargins
        // has to come first; the option itself is in the user's unit.
        surface.setCurrentY(surface.MarginTop());
        trace.Stage("Set PageOrientation = " + std::to_string(options.PageOrientation));
        surface.setPageOrientation(options.PageOrientation);
        trace.Stage("Set LineSpacing = " + std::to_string(options.LineSpacing));
        surface.setLineSpacing(lineSpacingPercent(options.LineSpacing));
        trace.Stage("Set Duplex = " + std::to_string(options.Duplex));
        surface.setDuplex(options.Duplex);
        trace.Stage("Set PrintQuality = " + std::to_string(options.PrintQuality));
        surface.setPrintQuality(options.PrintQuality);
        trace.Stage("Set ZoomMax = 100");
        surface.setZoomMax(100);
        trace.Stage("Set ZoomMin = 25");
        surface.setZoomMin(25);
        // The options dialog's sample keeps the range 25 to 100 and its own zoom.
        if (surface.ControlName() != QLatin1String(SampleSurfaceName)) {
            // The range is widened before the zoom is set, so that an option of 200, say, lies
            // within it.
            surface.setZoomMax(400);
            trace.Stage("Set ZoomMin = 25");
            surface.setZoomMin(25);
            trace.Stage("Set Zoom = " + numberText(options.Zoom));
            surface.setZoom(roundedZoom(options.Zoom));
            trace.Stage("Set ZoomMode = " + std::to_string(options.ZoomMode));
            surface.setZoomMode(options.ZoomMode);
        }
        trace.Stage("Set PageBorder = " + std::to_string(options.PageBorder));
        surface.setPageBorder(options.PageBorder);
        trace.Stage("Set PenWidth = 1");
        surface.setPenWidth(1);
        trace.Stage("Set PenColor = 0");
        surface.setPenColor(0);
        trace.Stage("Set IndentLeft = 0 ");
        surface.setIndentLeft(0);
        trace.Stage("Set SpaceAfter = 0");
        surface.setSpaceAfter(0);
        trace.Stage("Set BackColor  ");
        // Pages are paper: white in any desktop theme, so that the document's own colours read on
        // them as they print. Only the workspace round the pages follows the theme.
        surface.setBackColor(PaperColor);
        trace.Stage("Set EmptyColor ");
        surface.setEmptyColor(systemColor(QPalette::Dark));
        trace.Stage("Set ScaleOutput = " + std::to_string(options.ScaleOutput));
        surface.setScaleOutput(options.ScaleOutput);
        trace.Stage("Clear Styles");
        // Styles of an earlier set-up go, so DefineTextStyles must run after this before
        // ApplyTextStyle can find a category.
        surface.Styles().Clear();
    });
}

void SetFont(const std::string &name, double size, std::int32_t color, bool bold, bool italic, bool underline) {
    try {
        surface::Surface &surface = activePrinter();
        surface.setFontName(QString::fromStdString(name));
        surface.setFontSize(size);
        surface.setTextColor(drawnColor(color));
        surface.setFontBold(bold);
        surface.setFontItalic(italic);
        surface.setFontUnderline(underline);
    } catch (const std::exception &) {
        // A font that cannot be set leaves the one before it; the text is still written.
    }
}

void SetFonts(const std::string &category, bool /*flag*/) {
    ProcedureTrace trace(Module, "SetFonts");
    runReported(trace, [&] {
        trace.Stage("Get Fonts object for " + category);
        // The lookup is what can be reported here; SetFont keeps its own failures to itself.
        const options::clsFont &font = options::Options().Fonts.Item(category);
        SetFont(font.Name, font.Size, font.Color, font.Bold, font.Italic, font.Underline);
    });
}

void DefineTextStyle(const std::string &category) {
    // Add below is given a name but no font, so the category's font must be on the surface first.
    // It also stays there as the current font afterwards.
    SetFonts(category);
    try {
        activePrinter().Styles().Add(QString::fromStdString(category), 1);
    } catch (const std::exception &) {
        // Without a surface there is nothing to define the style on.
    }
}

void DefineTextStyles() {
    // Each text is both the key into the options' fonts and the name of the style, so a changed
    // spelling must change in both places and at the callers of ApplyTextStyle. After the loop the
    // surface is left with the font of the last entry.
    static const char *const categories[] = {
        "Identifier Text", "Comment Text",     "Page Header Text",        "Keyword Text",    "String Text",
        "Constant Text",   "Member Name Text", "Member Description Text", "Class Name Text", "Component Name Text",
        "TOC Text",        "Index Text",       "Heading 1 Text",          "Heading 2 Text"};
    for (const char *category : categories) DefineTextStyle(category);
}

void ApplyTextStyle(const std::string &category) {
    try {
        activePrinter().Styles().Apply(QString::fromStdString(category));
    } catch (const std::exception &) {
        // An undefined style, or no surface, leaves the font as it is.
    }
}

bool GetPrintParameters(std::intptr_t /*windowHandle*/, std::int32_t &firstPage, std::int32_t &lastPage) {
    ProcedureTrace trace(Module, "GetPrintParameters");
    return runReported(trace, false, [&] {
        trace.Stage("Call PrintDialog");
        surface::Surface &surface = activePrinter();
        // The same call shows the dialog and later reads its range, depending on the argument.
        // Zero means the user did not confirm, and the early return leaves firstPage and lastPage
        // as the caller had them.
        if (surface.PrintDialog(surface::Surface::PrintDialogShow) == 0) return false;
        firstPage = surface.PrintDialog(surface::Surface::PrintDialogFromPage);
        lastPage = surface.PrintDialog(surface::Surface::PrintDialogToPage);
        return true;
    });
}

} // namespace qm::output

/*
 * Keeps the program's options in a clsOptions, fills them from the settings store, checks them and
 * writes them back. LoadOptions reads the values, each with its default, and validates at the end;
 * SaveOptions validates first and then writes. The check works on the members themselves and, when
 * option surfaces are installed, also asks the validation surface about paper and sheet size and
 * passes the margins on to it. Options() gives the current set through a pointer that an
 * OptionsScope redirects for its lifetime. The larger steps run inside runReported, with the
 * trace's stage text naming the step at hand.
 */
#include "options/OptionModel.h"

#include "catalogue/Regtools.h"
#include "common/ProcedureTrace.h"
#include "options/OptionConversion.h"
#include "options/ScreenTwips.h"
#include "options/SettingsStore.h"
#include "qm/NumberText.h"

#include <cstdlib>
#include <exception>

namespace qm::options {

namespace {

constexpr const char *Module = "clsOptions";

// The set in use unless an OptionsScope is alive. currentOptions owns nothing and is never null:
// it starts here and is only ever pointed at a scope's own set or back at an earlier one.
clsOptions programOptions;
clsOptions *currentOptions = &programOptions;

// Returns a reference to the pointer, so that setOptionSurfaces can assign through the call. It is
// null until something is installed, which is why the callers below test it.
OptionSurfaces *&installedSurfaces() {
    static OptionSurfaces *surfaces = nullptr;
    return surfaces;
}

// Changes only a to z, whatever the locale; other bytes pass through untouched.
std::string upperAscii(std::string text) {
    for (char &c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Colours hold red in the low byte, then green, then blue. DarkCyan is 128 * 65536 + 128 * 256 =
// 8421376, half-strength blue and green.
constexpr std::int32_t DarkBlue = 8388608;
constexpr std::int32_t DarkGreen = 32768;
constexpr std::int32_t DarkRed = 128;
constexpr std::int32_t Red = 255;
constexpr std::int32_t Blue = 16711680;
constexpr std::int32_t DarkCyan = 8421376;

// One category's font as it stands when nothing is stored. The category text is both the key in
// Fonts and the name of the subkey under FontsKey, so changing it would lose touch with stored
// fonts.
struct FontDefault {
    const char *category;
    const char *name;
    std::int16_t size;
    std::int32_t color;
    bool bold;
    bool italic;
    bool underline;
};

// In the order LoadOptions and ResetFontDefaults read them.
constexpr FontDefault FontDefaults[] = {
    {"Component Name Text", "Comic Sans MS", 10, DarkBlue, true, false, false},
    {"Comment Text", "Comic Sans MS", 8, DarkGreen, false, true, false},
    {"Class Name Text", "Comic Sans MS", 10, DarkRed, true, false, false},
    {"Member Name Text", "Comic Sans MS", 8, DarkBlue, true, false, false},
    {"Member Description Text", "Comic Sans MS", 8, DarkGreen, false, true, false},
    {"Identifier Text", "Comic Sans MS", 8, DarkBlue, false, false, false},
    {"Page Header Text", "Comic Sans MS", 8, DarkBlue, true, false, false},
    {"Keyword Text", "Comic Sans MS", 8, Red, false, false, false},
    {"String Text", "Comic Sans MS", 8, Blue, false, false, false},
    {"Constant Text", "Comic Sans MS", 8, DarkCyan, false, false, false},
    {"TOC Text", "courier new", 8, DarkBlue, false, false, false},
    {"Index Text", "courier new", 8, DarkBlue, false, false, false},
    {"Heading 1 Text", "Comic Sans MS", 10, DarkBlue, true, false, false},
    {"Heading 2 Text", "Comic Sans MS", 10, DarkCyan, true, false, false},
};
// The one category whose size comes from the caller of ReadFontDefaults instead of the table.
constexpr const char *Heading2 = "Heading 2 Text";

// The order SaveOptions writes them in.
constexpr const char *FontSaveOrder[] = {
    "Identifier Text", "Comment Text",     "Page Header Text",        "Keyword Text",    "String Text",
    "Constant Text",   "Member Name Text", "Member Description Text", "Class Name Text", "Component Name Text",
    "TOC Text",        "Index Text",       "Heading 1 Text",          "Heading 2 Text"};

// The least room for text that the checks let margins and columns leave, in twips: a short
// declaration line of the default fonts and a few lines.
constexpr double MinimumTextWidth = 1440;
constexpr double MinimumTextHeight = 1440;
// Applies to each column once the gaps between the columns are taken off.
constexpr double MinimumColumnWidth = 1440;
// These three are the `why` of a report, hence the trailing "and ", which runs on into "is
// replaced by".
constexpr const char *NarrowText = "leaves less than an inch of text width and ";
constexpr const char *ShortText = "leaves less than an inch of text height and ";
constexpr const char *NarrowColumns = "leaves columns narrower than an inch and ";

// Basic's error for a property value out of its range.
constexpr std::int32_t InvalidPropertyValue = 380;

// All lie under the base key, so optionName shortens them in reports: MarginsKey with "Left"
// becomes "Margins\Left".
const std::string MarginsKey = OptionsKey + "\\Margins";
const std::string HeaderKey = OptionsKey + "\\Header Codes";
const std::string FooterKey = OptionsKey + "\\Footer Codes";
const std::string FontsKey = OptionsKey + "\\Fonts";
const std::string MainWindowKey = OptionsKey + "\\Main Window";

} // namespace

// Keeps the bare pointer without owning it, so the surfaces must outlive their installation. The
// previous pointer is returned for the caller to put back; null uninstalls.
OptionSurfaces *setOptionSurfaces(OptionSurfaces *surfaces) {
    OptionSurfaces *previous = installedSurfaces();
    installedSurfaces() = surfaces;
    return previous;
}

OptionSurfaces *optionSurfaces() { return installedSurfaces(); }

// Refers to whichever set is current at the moment of the call. A reference kept from inside an
// OptionsScope dangles once that scope ends, as the set lives in the scope object.
clsOptions &Options() { return *currentOptions; }

// Remembers the set that was current and then makes its own the current one. Scopes can nest, but
// must end in the reverse order of their creation, since each destructor simply restores the
// pointer it saw.
OptionsScope::OptionsScope(clsOptions options) : options_(std::move(options)), previous_(currentOptions) {
    currentOptions = &options_;
}

OptionsScope::~OptionsScope() { currentOptions = previous_; }

void clsOptions::LoadOptions() {
    ProcedureTrace trace(Module, "LoadOptions");
    runReported(trace, [&] {
        trace.Stage("Set g_vsPrinter object");
        if (OptionSurfaces *surfaces = optionSurfaces()) surfaces->ActivatePreviewSurface();

        // Each number converts on its own: one that does not is reported and takes its default.
        StoredOptionReader read(trace);
        // Lives until the lambda returns, so it spans all the reads and the closing validation.
        const SettingsBatch batch;
        const std::string &base = OptionsKey;
        // Texts need no conversion and come straight from ReadOption; the numbers and flags here
        // go through the reader, which can fall back to the default.
        Device = ReadOption(base, "Device", " ");
        PageBorder = read.Long(base, "Page Border", 7);
        Columns = read.Long(base, "Columns", 2);
        PrintQuality = read.Long(base, "Print Quality", -4);
        LineSpacing = read.Long(base, "Line Spacing", 1);
        PageOrientation = read.Long(base, "Page Orientation", 1);
        ScaleOutput = read.Long(base, "Scale Output", 100);
        PaperBin = read.Long(base, "Paper Bin", 7);
        Duplex = read.Long(base, "Duplex", 1);
        PaperSize = read.Long(base, "Paper Size", 1);
        ZoomMode = read.Long(base, "ZoomMode", 3);
        Zoom = read.Double(base, "Zoom", 100.0);
        ColorMode = read.Long(base, "Color Mode", 2);
        TabSize = read.Long(base, "Tab Size", 3);
        ProtoTypePrint = read.Long(base, "PrototypePrint", 0);
        PrintIndex = read.Boolean(base, "PrintIndex", true);
        PrintToc = read.Boolean(base, "PrintToc", true);
        ExportFormat = read.Long(base, "ExportFormat", 0);
        ExportPath = ReadOption(base, "ExportPath", "");
        ViewExportedFile = read.Boolean(base, "View Exported File", true);
        WatermarkBitmapFile = ReadOption(base, "Watermark Bitmap File", "");
        CoverSheetFileName = ReadOption(base, "CoverSheet File Name", "");
        EarlierBuildFileName = ReadOption(base, "Earlier Build File Name", "");
        CountCoverSheetPages = read.Boolean(base, "Count CoverSheet Pages", false);
        DocumentAllTypes = read.Boolean(base, "Document All Types", true);
        ShowRestrictedMembers = read.Boolean(base, "Show Restricted Members", false);

        // Margins stay in the unit that MeasuringSystem names and are turned into twips only when
        // they are checked and handed to the surface.
        MarginTop = read.Double(MarginsKey, "Top", 0.5);
        MarginBottom = read.Double(MarginsKey, "Bottom", 0.5);
        MarginLeft = read.Double(MarginsKey, "Left", 0.5);
        MarginRight = read.Double(MarginsKey, "Right", 0.5);
        MeasuringSystem = ReadOption(MarginsKey, "Measuring System", "in");

        // Emptied first, so that a second load does not add the same two keys again. AddHeader
        // then creates both entries with their default texts, so that Item finds them below and
        // the stored texts can be written over them.
        HeaderCodes.Clear();
        AddHeader("Header Codes", "{Component Name}", "{Blank}", "{Class Name}");
        AddHeader("Footer Codes", "{Page Number}", "{Datetime}", "{File Name}");
        trace.Stage("Get Header codes object");
        clsHeaderCode &header = HeaderCodes.Item("Header Codes");
        header.Left = ReadOption(HeaderKey, "Left", "{Component Name}");
        // The stored name is "Center" although the member is Centre; SaveOptions writes the same
        // spelling, and the two must stay alike.
        header.Centre = ReadOption(HeaderKey, "Center", "{Blank}");
        header.Right = ReadOption(HeaderKey, "Right", "{Class Name}");
        clsHeaderCode &footer = HeaderCodes.Item("Footer Codes");
        footer.Left = ReadOption(FooterKey, "Left", "{Page Number}");
        footer.Centre = ReadOption(FooterKey, "Center", "{Datetime}");
        footer.Right = ReadOption(FooterKey, "Right", "{File Name}");

        // Loading gives Heading 2 Text a default size of 10, where ResetFontDefaults gives it 8.
        ReadFontDefaults(10);

        const ScreenSize screen = PrimaryScreenTwips();
        MainWindowTop = read.Long(MainWindowKey, "Top", 50);
        MainWindowLeft = read.Long(MainWindowKey, "Left", 50);
        // The default size follows the primary screen. On one of 15360 by 11520 twips the width is
        // 15360 * 0.46 = 7065.6, rounded to 7066, and the height is 8640.
        MainWindowWidth = read.Long(MainWindowKey, "Width", toLong(screen.width * 0.46));
        MainWindowHeight = read.Long(MainWindowKey, "Height", toLong(screen.height * 0.75));

        trace.Stage("Validate options");
        // Comes last because the checks weigh members against each other: paper size, orientation,
        // unit, margins and columns must all be loaded by now.
        ValidateOptions();
    });
}

void clsOptions::SaveOptions() {
    ProcedureTrace trace(Module, "SaveOptions");
    runReported(trace, [&] {
        const SettingsBatch batch;
        trace.Stage("Validate Options ");
        // Corrections are made in the members before any of them is written, so the store receives
        // the corrected values.
        ValidateOptions();

        trace.Stage("Save options ");
        const std::string &base = OptionsKey;
        SaveOption(base, "Device", OptionValue(Device));
        SaveOption(base, "Page Border", OptionValue(PageBorder));
        SaveOption(base, "Columns", OptionValue(Columns));
        SaveOption(base, "Print Quality", OptionValue(PrintQuality));
        SaveOption(base, "Line Spacing", OptionValue(LineSpacing));
        SaveOption(base, "Duplex", OptionValue(Duplex));
        SaveOption(base, "Page Orientation", OptionValue(PageOrientation));
        SaveOption(base, "Scale Output", OptionValue(ScaleOutput));
        SaveOption(base, "Paper Bin", OptionValue(PaperBin));
        SaveOption(base, "Paper Size", OptionValue(PaperSize));
        SaveOption(base, "ExportFormat", OptionValue(ExportFormat));
        SaveOption(base, "ExportPath", OptionValue(ExportPath));
        SaveOption(base, "View Exported File", OptionValue(ViewExportedFile));
        SaveOption(base, "Color Mode", OptionValue(ColorMode));
        SaveOption(base, "Tab Size", OptionValue(TabSize));
        SaveOption(base, "ZoomMode", OptionValue(ZoomMode));
        SaveOption(base, "Zoom", OptionValue(Zoom));
        SaveOption(base, "Watermark Bitmap File", OptionValue(WatermarkBitmapFile));
        SaveOption(base, "CoverSheet File Name", OptionValue(CoverSheetFileName));
        SaveOption(base, "Earlier Build File Name", OptionValue(EarlierBuildFileName));
        SaveOption(base, "Count CoverSheet Pages", OptionValue(CountCoverSheetPages));
        SaveOption(base, "Document All Types", OptionValue(DocumentAllTypes));
        SaveOption(base, "Show Restricted Members", OptionValue(ShowRestrictedMembers));
        SaveOption(base, "PrintTOC", OptionValue(PrintToc));
        SaveOption(base, "PrintIndex", OptionValue(PrintIndex));
        SaveOption(base, "PrototypePrint", OptionValue(ProtoTypePrint));

        trace.Stage("Save Margins Options");
        SaveOption(MarginsKey, "Top", OptionValue(MarginTop));
        SaveOption(MarginsKey, "Bottom", OptionValue(MarginBottom));
        SaveOption(MarginsKey, "Left", OptionValue(MarginLeft));
        SaveOption(MarginsKey, "Right", OptionValue(MarginRight));
        SaveOption(MarginsKey, "Measuring System", OptionValue(MeasuringSystem));

        trace.Stage("Save HeaderCodes Options");
        // Without entries, as before any load, the stored header and footer texts are left alone.
        // Otherwise both keys are expected, since LoadOptions adds them as a pair.
        if (!HeaderCodes.empty()) {
            const clsHeaderCode &header = HeaderCodes.Item("Header Codes");
            SaveOption(HeaderKey, "Left", OptionValue(header.Left));
            SaveOption(HeaderKey, "Center", OptionValue(header.Centre));
            SaveOption(HeaderKey, "Right", OptionValue(header.Right));
            const clsHeaderCode &footer = HeaderCodes.Item("Footer Codes");
            SaveOption(FooterKey, "Left", OptionValue(footer.Left));
            SaveOption(FooterKey, "Center", OptionValue(footer.Centre));
            SaveOption(FooterKey, "Right", OptionValue(footer.Right));
        }

        trace.Stage("Save Font Options");
        // A category added to FontDefaults must be added to FontSaveOrder too, or it would be
        // loaded but not saved.
        for (const char *category : FontSaveOrder) SaveFont(FontsKey, category);

        SaveOption(MainWindowKey, "Top", OptionValue(MainWindowTop));
        SaveOption(MainWindowKey, "Left", OptionValue(MainWindowLeft));
        SaveOption(MainWindowKey, "Width", OptionValue(MainWindowWidth));
        SaveOption(MainWindowKey, "Height", OptionValue(MainWindowHeight));
    });
}

void clsOptions::ResetFontDefaults() {
    ProcedureTrace trace(Module, "ResetFontDefaults");
    runReported(trace, [&] {
        // The stored fonts go first, so that the reads that follow find nothing and yield the
        // defaults. ReadFont updates the fonts already in Fonts, so the objects stay the same and
        // only their attributes change.
        ui::Regtools::instance().DeleteKey(SettingsRoot, FontsKey);
        ReadFontDefaults(8);
    });
}

// The unit is matched without regard to case. "0.5" with "in" gives 720 twips, and "2.54" with
// "cm" gives 2.54 * 567 = 1440.18, rounded to 1440.
std::int32_t clsOptions::CalculateMarginInTwips(const std::string &marginText, const std::string &measuringSystem) {
    ProcedureTrace trace(Module, "CalculateMarginInTwips");
    return runReported(trace, std::int32_t{0}, [&] {
        const std::string system = upperAscii(measuringSystem);
        if (system == "CM") {
            // The stage is set before the conversion, so a report of a text that does not parse
            // carries that text.
            trace.Stage("Convert Cm to twips. Cm= " + marginText);
            return toLong(parseNumber(marginText) * 567);
        }
        if (system == "IN") {
            trace.Stage("Convert Inches to twips. inches= " + marginText);
            return toLong(parseNumber(marginText) * 1440);
        }
        // Any other unit gives a quarter of an inch, whatever the margin text says.
        return 360;
    });
}

void clsOptions::ValidateOptions() {
    ProcedureTrace trace(Module, "ValidateOptions");
    runReported(trace, [&] {
        trace.Stage("ValidatePrinterOptions");
        OptionSurfaces *surfaces = optionSurfaces();
        // With no surfaces installed the plain range checks still run; those that need the printer
        // or the sheet are left out.
        ValidatePrinterOptions(surfaces ? &surfaces->ValidationSurface() : nullptr);
    });
}

// Corrects the members in place, and the order counts. Paper size and orientation are settled
// before the sheet's extent is asked for, the unit before a margin is converted, negative margins
// before the room is measured, and the margins before the columns that share the remaining width.
void clsOptions::ValidatePrinterOptions(PrinterSurface *surface) {
    // The check belongs to the validation window, whose surface it asks and sets.
    ProcedureTrace trace("frmValidation", "ValidatePrinterOptions");
    runReported(trace, [&] {
        // Every correction is reported once, under the check's own stage text, naming the option,
        // the value refused and the value it falls back to.
        const auto replace = [&](const std::string &stage, const std::string &name, const std::string &value,
                                 const std::string &used, const std::string &why = "is out of range and ") {
            // Only reports. The member is changed by the statement after each call, so the report
            // still shows the refused value.
            trace.Stage(stage);
            reportReplaced(trace, InvalidPropertyValue, "Invalid property value", name, value, why, used);
        };
        const auto whole = [](std::int32_t number) { return std::to_string(number); };

        // Without a surface there is nothing to ask, and the paper size is taken as it stands.
        if (surface && !surface->PaperSizeSupported(PaperSize)) {
            replace("Set Papersize = 1", "Paper Size", whole(PaperSize), "1", "is not available and ");
            PaperSize = 1;
        }
        if (PageBorder < 0 || PageBorder > 9) {
            replace("Set PaperBorder = 3", "Page Border", whole(PageBorder), "3");
            PageBorder = 3;
        }
        if (LineSpacing <= 0 || LineSpacing > 4) {
            replace("Set Linespacing to 100 ", "Line Spacing", whole(LineSpacing), "1");
            LineSpacing = 1;
        }
        if (PageOrientation < 0 || PageOrientation > 1) {
            replace("Set PageOrientation = 0", "Page Orientation", whole(PageOrientation), "0");
            PageOrientation = 0;
        }
        // The accepted numbers are not one run: 12, 13 and 16 to 255 are refused.
        const bool knownBin = (PaperBin >= 1 && PaperBin <= 11) || PaperBin == 14 || PaperBin == 15 || PaperBin == 256;
        if (!knownBin) {
            replace("Set PaperBin = 7", "Paper Bin", whole(PaperBin), "7");
            PaperBin = 7;
        }
        if (Duplex <= 0 || Duplex > 3) {
            replace("Set Duplex = 1", "Duplex", whole(Duplex), "1");
            Duplex = 1;
        }
        // Widened, so that the most negative long has an absolute value too.
        const std::int64_t quality = std::llabs(static_cast<std::int64_t>(PrintQuality));
        // The sign does not matter here: -4 to -1 and 1 to 4 pass, and 0 is refused.
        if (quality < 1 || quality > 4) {
            replace("Set PrintQuality = -4", "Print Quality", whole(PrintQuality), "-4");
            PrintQuality = -4;
        }
        if (ScaleOutput < 0) {
            replace("Set ScaleOutput  = 100", "Scale Output", whole(ScaleOutput), "100");
            ScaleOutput = 100;
        }
        if (Columns <= 0 || Columns > 5) {
            replace("Set Columns = 1 ", "Columns", whole(Columns), "1");
            Columns = 1;
        }
        if (ZoomMode != 0 && ZoomMode != 1 && ZoomMode != 2 && ZoomMode != 4 && ZoomMode != 5) {
            // Not reported: this check turns the load's own default 3, and the preview's "Whole
            // Page", back into a percentage by design, and a zoom choice is no fault of the user.
            trace.Stage("Set ZoomMode = zmPercentage ");
            // The percentage is reset together with the mode, so a stored zoom is kept only under
            // one of the accepted modes.
            Zoom = 100;
            ZoomMode = 0;
        }
        // Only these exact lower-case spellings pass; a stored "CM" is replaced by "in".
        if (MeasuringSystem != "in" && MeasuringSystem != "cm") {
            replace("Set MeasuringSystem= 'In'", "Margins\\Measuring System", MeasuringSystem, "in");
            MeasuringSystem = "in";
        }
        // Reports and resets without a test of its own; the callers decide when. The old margin is
        // turned into text before it is overwritten.
        const auto checkMargin = [&](double &margin, const char *name, const std::string &why) {
            replace(std::string("Set Margin") + name + "= 0.5", std::string("Margins\\") + name, numberText(margin),
                    "0.5", why);
            margin = 0.5;
        };
        // Must precede the room check, where a negative margin would count as extra width: on a
        // sheet of 12240 twips a left margin of -1 inch would add 1440.
        if (MarginBottom < 0) checkMargin(MarginBottom, "Bottom", "is out of range and ");
        if (MarginTop < 0) checkMargin(MarginTop, "Top", "is out of range and ");
        if (MarginLeft < 0) checkMargin(MarginLeft, "Left", "is out of range and ");
        if (MarginRight < 0) checkMargin(MarginRight, "Right", "is out of range and ");
        if (surface) {
            // When the surface gives no extent, the room and column checks are skipped, but the
            // margins are still handed over below.
            if (const std::optional<PageExtent> sheet = surface->PageExtentFor(PaperSize, PageOrientation)) {
                // Margins wider than the sheet leave a character a line, or no line at all, over
                // thousands of pages. Of a pair that leaves too little room the wider margin falls
                // back first, and the other only when that is not enough.
                const auto twips = [&](double margin) {
                    // The same conversion as in the SetMargin calls below, rounding included, so
                    // the check measures what the surface will be given.
                    return CalculateMarginInTwips(numberText(margin), MeasuringSystem);
                };
                // Takes the margins by reference and changes them through checkMargin. On a sheet
                // 12240 twips wide, margins of 5 and 3 inches leave 12240 - 7200 - 4320 = 720,
                // which is under 1440. The 5 becomes 0.5, the room grows to 7200 and the 3 stays.
                const auto keepRoom = [&](double extent, double minimum, const char *why, double &first,
                                          const char *firstName, double &second, const char *secondName) {
                    // Worked out anew at each call, because the first correction changes a margin
                    // before the second test.
                    const auto room = [&] { return extent - twips(first) - twips(second); };
                    if (room() >= minimum) return;
                    // With equal margins the first one falls back, which the calls below make Left
                    // and Bottom.
                    const bool secondWider = twips(second) > twips(first);
                    double &wider = secondWider ? second : first;
                    double &narrower = secondWider ? first : second;
                    // A margin already at 0.5 is passed over, since replacing it would change
                    // nothing and still send a report.
                    if (wider != 0.5) checkMargin(wider, secondWider ? secondName : firstName, why);
                    if (room() < minimum && narrower != 0.5)
                        checkMargin(narrower, secondWider ? firstName : secondName, why);
                };
                keepRoom(sheet->width, MinimumTextWidth, NarrowText, MarginLeft, "Left", MarginRight, "Right");
                keepRoom(sheet->height, MinimumTextHeight, ShortText, MarginBottom, "Bottom", MarginTop, "Top");
                // Taken after keepRoom, which may have changed either margin.
                const double across = sheet->width - twips(MarginLeft) - twips(MarginRight);
                // Five columns have four gaps. With 10800 twips across and gaps of 900, each
                // column gets (10800 - 3600) / 5 = 1440 and passes; gaps of 1000 leave 1360, and
                // the text falls back to one column. A single column needs no test, as keepRoom
                // has dealt with the full width.
                if (Columns > 1 && (across - (Columns - 1) * sheet->columnSpacing) / Columns < MinimumColumnWidth) {
                    replace("Set Columns = 1 ", "Columns", whole(Columns), "1", NarrowColumns);
                    Columns = 1;
                }
            }
            surface->SetMarginBottom(CalculateMarginInTwips(numberText(MarginBottom), MeasuringSystem));
            surface->SetMarginLeft(CalculateMarginInTwips(numberText(MarginLeft), MeasuringSystem));
            surface->SetMarginRight(CalculateMarginInTwips(numberText(MarginRight), MeasuringSystem));
            surface->SetMarginTop(CalculateMarginInTwips(numberText(MarginTop), MeasuringSystem));
            // Called after the four setters, when the surface has been given all the final
            // margins.
            surface->LoadTextArea();
        }
    });
}

void clsOptions::AddHeader(const std::string &key, const std::string &left, const std::string &centre,
                           const std::string &right) {
    ProcedureTrace trace(Module, "AddHeader");
    runReported(trace, [&] {
        trace.Stage("Populate Header Code object for " + key);
        auto code = std::make_shared<clsHeaderCode>();
        code->Left = left;
        code->Centre = centre;
        code->Right = right;
        // The pointer is moved into the collection; later changes to the entry go through Item, as
        // LoadOptions does.
        HeaderCodes.Add(key, std::move(code));
    });
}

// Updates the category's font in place if Fonts has one and otherwise adds a new one. Each
// attribute is read in its own attempt, so one that fails does not keep the others from loading.
void clsOptions::ReadFont(const std::string &fontKeyPath, const std::string &category, const std::string &defaultName,
                          std::int16_t defaultSize, std::int32_t defaultColor, bool defaultBold, bool defaultItalic,
                          bool defaultUnderline) {
    ProcedureTrace trace(Module, "ReadFont");
    // Each statement's failure is dropped and the next one runs, so an attribute that does not
    // convert keeps the value it had.
    const auto attempt = [](auto &&statement) {
        try {
            statement();
        } catch (const std::exception &) {
        }
    };

    trace.Stage("Get fonts object for " + category);
    std::shared_ptr<clsFont> font = Fonts.Find(category);
    if (!font) {
        trace.Stage("Add font to the fonts collection for " + category);
        attempt([&] {
            font = std::make_shared<clsFont>();
            Fonts.Add(category, font);
        });
        // Still null only if the object could not be created, and then there is nothing to fill.
        if (!font) return;
    }
    const std::string keyPath = fontKeyPath + "\\" + category;
    trace.Stage("Read font Name option for " + category);
    attempt([&] { font->Name = ReadOption(keyPath, "Name", defaultName); });
    // A size or colour that does not convert is reported and takes the category's default.
    StoredOptionReader read(trace);
    trace.Stage("Read font Size option for " + category);
    // A text such as "99999" is a number but does not fit 16 bits, so it is reported as an
    // overflow and the category's default is used.
    attempt([&] { font->Size = read.Integer(keyPath, "Size", defaultSize); });
    // A size that converts can still lie outside 1 to 71. It then becomes 8 for every category: a
    // stored 72 for Class Name Text gives 8, not that category's default of 10.
    if (font->Size < 1 || font->Size > 71) {
        const std::string stored = std::to_string(font->Size);
        font->Size = 8;
        // The refused size was copied and replaced beforehand, so a report that fails cannot leave
        // it in the font.
        attempt([&] {
            reportReplaced(trace, InvalidPropertyValue, "Invalid property value", optionName(keyPath, "Size"), stored,
                           "is out of range and ", "8");
        });
    }
    trace.Stage("Read font Color option for " + category);
    attempt([&] { font->Color = read.Long(keyPath, "Color", defaultColor); });
    trace.Stage("Read font Bold option for " + category);
    // The three flags use ReadOption directly, so the text check in StoredOptionReader::Boolean
    // does not apply to them.
    attempt([&] { font->Bold = ReadOption(keyPath, "Bold", defaultBold); });
    trace.Stage("Read font Italic option for " + category);
    attempt([&] { font->Italic = ReadOption(keyPath, "Italic", defaultItalic); });
    trace.Stage("Read font Underline option for " + category);
    attempt([&] { font->Underline = ReadOption(keyPath, "Underline", defaultUnderline); });
}

void clsOptions::ReadFontDefaults(std::int16_t heading2Size) {
    for (const FontDefault &font : FontDefaults) {
        // Compared as a std::string, because comparing two char pointers would compare addresses
        // and not the texts.
        const bool heading2 = std::string(font.category) == Heading2;
        ReadFont(FontsKey, font.category, font.name, heading2 ? heading2Size : font.size, font.color, font.bold,
                 font.italic, font.underline);
    }
}

void clsOptions::SaveFont(const std::string &fontKeyPath, const std::string &category) {
    ProcedureTrace trace(Module, "SaveFont");
    runReported(trace, [&] {
        // With no fonts loaded the stored ones are left as they are.
        if (Fonts.empty()) return;
        trace.Stage("Get Fonts object for " + category);
        const clsFont &font = Fonts.Item(category);
        const std::string keyPath = fontKeyPath + "\\" + category;
        // Serves the stage texts only; the flags themselves go to the store as bool.
        const auto flagText = [](bool flag) { return std::string(flag ? "True" : "False"); };
        trace.Stage("Save option Font name = " + font.Name);
        SaveOption(keyPath, "Name", OptionValue(font.Name));
        trace.Stage("Save option Font size = " + std::to_string(font.Size));
        // Widened because OptionValue holds no 16-bit number; ReadFont narrows it again, with a
        // range check, through read.Integer.
        SaveOption(keyPath, "Size", OptionValue(std::int32_t{font.Size}));
        trace.Stage("Save option Font color = " + std::to_string(font.Color));
        SaveOption(keyPath, "Color", OptionValue(font.Color));
        trace.Stage("Save option Font Bold = " + flagText(font.Bold));
        SaveOption(keyPath, "Bold", OptionValue(font.Bold));
        trace.Stage("Save option Font Italic = " + flagText(font.Italic));
        SaveOption(keyPath, "Italic", OptionValue(font.Italic));
        trace.Stage("Save option Font Underline = " + flagText(font.Underline));
        SaveOption(keyPath, "Underline", OptionValue(font.Underline));
    });
}

} // namespace qm::options

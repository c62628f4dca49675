#include "OptionModel.h"

#include "ProcedureTrace.h"
#include "Regtools.h"
#include "ScreenTwips.h"
#include "SettingsStore.h"
#include "qm/NumberText.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <limits>

namespace qm::options {

clsOptions Options;

namespace {

constexpr const char *Module = "clsOptions";

OptionSurfaces *&installedSurfaces() {
    static OptionSurfaces *surfaces = nullptr;
    return surfaces;
}

// The errors Basic raises for the conversions below.
[[noreturn]] void typeMismatch() { throw Failure(13, "Type mismatch"); }
[[noreturn]] void overflow() { throw Failure(6, "Overflow"); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A stored number as Basic's conversions read it: blanks around it, an optional sign, digits
// with the locale's decimal separator (the store writes that one), an optional exponent; or
// "&H" with hexadecimal digits, which is how a registry double word reads as text.
double parseNumber(const std::string &stored) {
    const std::size_t first = stored.find_first_not_of(" \t");
    if (first == std::string::npos) typeMismatch();
    const std::string text = stored.substr(first, stored.find_last_not_of(" \t") - first + 1);

    if (text.size() > 2 && text[0] == '&' && (text[1] == 'H' || text[1] == 'h')) {
        if (text.size() > 10) overflow();
        std::uint32_t value = 0;
        for (std::size_t i = 2; i < text.size(); ++i) {
            const char c = text[i];
            std::uint32_t digit = 0;
            if (isDigit(c)) digit = static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') digit = static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') digit = static_cast<std::uint32_t>(c - 'A' + 10);
            else typeMismatch();
            value = value * 16 + digit;
        }
        return static_cast<std::int32_t>(value);
    }

    const std::string decimalPoint = std::localeconv()->decimal_point;
    std::size_t at = 0;
    if (text[at] == '+' || text[at] == '-') ++at;
    std::size_t digits = 0;
    while (at < text.size() && isDigit(text[at])) {
        ++at;
        ++digits;
    }
    if (!decimalPoint.empty() && text.compare(at, decimalPoint.size(), decimalPoint) == 0) {
        at += decimalPoint.size();
        while (at < text.size() && isDigit(text[at])) {
            ++at;
            ++digits;
        }
    }
    if (digits == 0) typeMismatch();
    if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        std::size_t exponentDigits = 0;
        while (at < text.size() && isDigit(text[at])) {
            ++at;
            ++exponentDigits;
        }
        if (exponentDigits == 0) typeMismatch();
    }
    if (at != text.size()) typeMismatch();
    const double value = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(value)) overflow();
    return value;
}

double toDouble(const OptionValue &value) {
    if (const auto *text = std::get_if<std::string>(&value)) return parseNumber(*text);
    if (const auto *flag = std::get_if<bool>(&value)) return *flag ? -1 : 0;
    if (const auto *number = std::get_if<std::int32_t>(&value)) return *number;
    return std::get<double>(value);
}

// Whole numbers round to the nearest, halves to even.
template <class Whole>
Whole roundTo(double number) {
    const double rounded = std::nearbyint(number);
    if (!(rounded >= std::numeric_limits<Whole>::min() && rounded <= std::numeric_limits<Whole>::max())) overflow();
    return static_cast<Whole>(rounded);
}

std::int32_t toLong(const OptionValue &value) { return roundTo<std::int32_t>(toDouble(value)); }
std::int16_t toInteger(const OptionValue &value) { return roundTo<std::int16_t>(toDouble(value)); }


std::string upperAscii(std::string text) {
    for (char &c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

constexpr std::int32_t DarkBlue = 8388608;
constexpr std::int32_t DarkGreen = 32768;
constexpr std::int32_t DarkRed = 128;
constexpr std::int32_t Red = 255;
constexpr std::int32_t Blue = 16711680;
constexpr std::int32_t DarkCyan = 8421376;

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
constexpr const char *Heading2 = "Heading 2 Text";

// The order SaveOptions writes them in.
constexpr const char *FontSaveOrder[] = {
    "Identifier Text", "Comment Text",          "Page Header Text", "Keyword Text",    "String Text",
    "Constant Text",   "Member Name Text",      "Member Description Text", "Class Name Text",
    "Component Name Text", "TOC Text",          "Index Text",       "Heading 1 Text",  "Heading 2 Text"};

const std::string MarginsKey = OptionsKey + "\\Margins";
const std::string HeaderKey = OptionsKey + "\\Header Codes";
const std::string FooterKey = OptionsKey + "\\Footer Codes";
const std::string FontsKey = OptionsKey + "\\Fonts";
const std::string MainWindowKey = OptionsKey + "\\Main Window";

} // namespace

OptionSurfaces *setOptionSurfaces(OptionSurfaces *surfaces) {
    OptionSurfaces *previous = installedSurfaces();
    installedSurfaces() = surfaces;
    return previous;
}

OptionSurfaces *optionSurfaces() { return installedSurfaces(); }

void clsOptions::LoadOptions() {
    ProcedureTrace trace(Module, "LoadOptions");
    try {
        trace.Stage("Set g_vsPrinter object");
        if (OptionSurfaces *surfaces = optionSurfaces()) surfaces->ActivatePreviewSurface();

        const SettingsBatch batch;
        const std::string &base = OptionsKey;
        Device = ReadOption(base, "Device", " ");
        PageBorder = toLong(ReadOption(base, "Page Border", 7));
        Columns = toLong(ReadOption(base, "Columns", 2));
        PrintQuality = toLong(ReadOption(base, "Print Quality", -4));
        LineSpacing = toLong(ReadOption(base, "Line Spacing", 1));
        PageOrientation = toLong(ReadOption(base, "Page Orientation", 1));
        ScaleOutput = toLong(ReadOption(base, "Scale Output", 100));
        PaperBin = toLong(ReadOption(base, "Paper Bin", 7));
        Duplex = toLong(ReadOption(base, "Duplex", 1));
        PaperSize = toLong(ReadOption(base, "Paper Size", 1));
        ZoomMode = toLong(ReadOption(base, "ZoomMode", 3));
        Zoom = toDouble(ReadOption(base, "Zoom", 100.0));
        ColorMode = toLong(ReadOption(base, "Color Mode", 2));
        TabSize = toLong(ReadOption(base, "Tab Size", 3));
        ProtoTypePrint = toLong(ReadOption(base, "PrototypePrint", 0));
        PrintIndex = ReadOption(base, "PrintIndex", true);
        PrintToc = ReadOption(base, "PrintToc", true);
        ExportFormat = toLong(ReadOption(base, "ExportFormat", 0));
        ExportPath = ReadOption(base, "ExportPath", "");
        ViewExportedFile = ReadOption(base, "View Exported File", true);
        WatermarkBitmapFile = ReadOption(base, "Watermark Bitmap File", "");
        CoverSheetFileName = ReadOption(base, "CoverSheet File Name", "");

        MarginTop = toDouble(ReadOption(MarginsKey, "Top", 0.5));
        MarginBottom = toDouble(ReadOption(MarginsKey, "Bottom", 0.5));
        MarginLeft = toDouble(ReadOption(MarginsKey, "Left", 0.5));
        MarginRight = toDouble(ReadOption(MarginsKey, "Right", 0.5));
        MeasuringSystem = ReadOption(MarginsKey, "Measuring System", "in");

        HeaderCodes.Clear();
        AddHeader("Header Codes", "{Component Name}", "{Blank}", "{Class Name}");
        AddHeader("Footer Codes", "{Page Number}", "{Datetime}", "{File Name}");
        trace.Stage("Get Header codes object");
        clsHeaderCode &header = HeaderCodes.Item("Header Codes");
        header.Left = ReadOption(HeaderKey, "Left", "{Component Name}");
        header.Centre = ReadOption(HeaderKey, "Center", "{Blank}");
        header.Right = ReadOption(HeaderKey, "Right", "{Class Name}");
        clsHeaderCode &footer = HeaderCodes.Item("Footer Codes");
        footer.Left = ReadOption(FooterKey, "Left", "{Page Number}");
        footer.Centre = ReadOption(FooterKey, "Center", "{Datetime}");
        footer.Right = ReadOption(FooterKey, "Right", "{File Name}");

        ReadFontDefaults(10);

        const ScreenSize screen = PrimaryScreenTwips();
        MainWindowTop = toLong(ReadOption(MainWindowKey, "Top", 50));
        MainWindowLeft = toLong(ReadOption(MainWindowKey, "Left", 50));
        MainWindowWidth = toLong(ReadOption(MainWindowKey, "Width", screen.width * 0.46));
        MainWindowHeight = toLong(ReadOption(MainWindowKey, "Height", screen.height * 0.75));

        trace.Stage("Validate options");
        ValidateOptions();
    } catch (const Failure &failure) {
        trace.ShowError(failure);
    } catch (const std::exception &failure) {
        trace.ShowError(failure);
    }
}

void clsOptions::SaveOptions() {
    ProcedureTrace trace(Module, "SaveOptions");
    try {
        const SettingsBatch batch;
        trace.Stage("Validate Options ");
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
        for (const char *category : FontSaveOrder) SaveFont(FontsKey, category);

        SaveOption(MainWindowKey, "Top", OptionValue(MainWindowTop));
        SaveOption(MainWindowKey, "Left", OptionValue(MainWindowLeft));
        SaveOption(MainWindowKey, "Width", OptionValue(MainWindowWidth));
        SaveOption(MainWindowKey, "Height", OptionValue(MainWindowHeight));
    } catch (const Failure &failure) {
        trace.ShowError(failure);
    } catch (const std::exception &failure) {
        trace.ShowError(failure);
    }
}

void clsOptions::ResetFontDefaults() {
    ProcedureTrace trace(Module, "ResetFontDefaults");
    try {
        ui::Regtools::instance().DeleteKey(SettingsRoot, FontsKey);
        ReadFontDefaults(8);
    } catch (const Failure &failure) {
        trace.ShowError(failure);
    } catch (const std::exception &failure) {
        trace.ShowError(failure);
    }
}

std::int32_t clsOptions::CalculateMarginInTwips(const std::string &marginText, const std::string &measuringSystem) {
    ProcedureTrace trace(Module, "CalculateMarginInTwips");
    try {
        const std::string system = upperAscii(measuringSystem);
        if (system == "CM") {
            trace.Stage("Convert Cm to twips. Cm= " + marginText);
            return roundTo<std::int32_t>(parseNumber(marginText) * 567);
        }
        if (system == "IN") {
            trace.Stage("Convert Inches to twips. inches= " + marginText);
            return roundTo<std::int32_t>(parseNumber(marginText) * 1440);
        }
        return 360;
    } catch (const Failure &failure) {
        trace.ShowError(failure);
    } catch (const std::exception &failure) {
        trace.ShowError(failure);
    }
    return 0;
}

void clsOptions::ValidateOptions() {
    ProcedureTrace trace(Module, "ValidateOptions");
    try {
        trace.Stage("ValidatePrinterOptions");
        OptionSurfaces *surfaces = optionSurfaces();
        ValidatePrinterOptions(surfaces ? &surfaces->ValidationSurface() : nullptr);
    } catch (const Failure &failure) {
        trace.ShowError(failure);
    } catch (const std::exception &failure) {
        trace.ShowError(failure);
    }
}

void clsOptions::ValidatePrinterOptions(PrinterSurface *surface) {
    // The check belongs to the validation window, whose surface it asks and sets.
    ProcedureTrace trace("frmValidation", "ValidatePrinterOptions");
    try {
        if (surface && !surface->PaperSizeSupported(PaperSize)) {
            trace.Stage("Set Papersize = 1");
            PaperSize = 1;
        }
        if (PageBorder < 0 || PageBorder > 9) {
            trace.Stage("Set PaperBorder = 3");
            PageBorder = 3;
        }
        if (LineSpacing <= 0 || LineSpacing > 4) {
            trace.Stage("Set Linespacing to 100 ");
            LineSpacing = 1;
        }
        if (PageOrientation < 0 || PageOrientation > 1) {
            trace.Stage("Set PageOrientation = 0");
            PageOrientation = 0;
        }
        const bool knownBin = (PaperBin >= 1 && PaperBin <= 11) || PaperBin == 14 || PaperBin == 15 || PaperBin == 256;
        if (!knownBin) {
            trace.Stage("Set PaperBin = 7");
            PaperBin = 7;
        }
        if (Duplex <= 0 || Duplex > 3) {
            trace.Stage("Set Duplex = 1");
            Duplex = 1;
        }
        // Widened, so that the most negative long has an absolute value too.
        const std::int64_t quality = std::llabs(static_cast<std::int64_t>(PrintQuality));
        if (quality < 1 || quality > 4) {
            trace.Stage("Set PrintQuality = -4");
            PrintQuality = -4;
        }
        if (ScaleOutput < 0) {
            trace.Stage("Set ScaleOutput  = 100");
            ScaleOutput = 100;
        }
        if (Columns <= 0 || Columns > 5) {
            trace.Stage("Set Columns = 1 ");
            Columns = 1;
        }
        if (ZoomMode != 0 && ZoomMode != 1 && ZoomMode != 2 && ZoomMode != 4 && ZoomMode != 5) {
            trace.Stage("Set ZoomMode = zmPercentage ");
            Zoom = 100;
            ZoomMode = 0;
        }
        if (MeasuringSystem != "in" && MeasuringSystem != "cm") {
            trace.Stage("Set MeasuringSystem= 'In'");
            MeasuringSystem = "in";
        }
        if (MarginBottom < 0) {
            trace.Stage("Set MarginBottom= 0.5");
            MarginBottom = 0.5;
        }
        if (MarginTop < 0) {
            trace.Stage("Set MarginTop= 0.5");
            MarginTop = 0.5;
        }
        if (MarginLeft < 0) {
            trace.Stage("Set MarginLeft= 0.5");
            MarginLeft = 0.5;
        }
        if (MarginRight < 0) {
            trace.Stage("Set MarginRight= 0.5");
            MarginRight = 0.5;
        }
        if (surface) {
            surface->SetMarginBottom(CalculateMarginInTwips(numberText(MarginBottom), MeasuringSystem));
            surface->SetMarginLeft(CalculateMarginInTwips(numberText(MarginLeft), MeasuringSystem));
            surface->SetMarginRight(CalculateMarginInTwips(numberText(MarginRight), MeasuringSystem));
            surface->SetMarginTop(CalculateMarginInTwips(numberText(MarginTop), MeasuringSystem));
            surface->LoadTextArea();
        }
    } catch (const Failure &failure) {
        trace.ShowError(failure);
    } catch (const std::exception &failure) {
        trace.ShowError(failure);
    }
}

void clsOptions::AddHeader(const std::string &key, const std::string &left, const std::string &centre,
                           const std::string &right) {
    ProcedureTrace trace(Module, "AddHeader");
    try {
        trace.Stage("Populate Header Code object for " + key);
        auto code = std::make_shared<clsHeaderCode>();
        code->Left = left;
        code->Centre = centre;
        code->Right = right;
        HeaderCodes.Add(key, std::move(code));
    } catch (const Failure &failure) {
        trace.ShowError(failure);
    } catch (const std::exception &failure) {
        trace.ShowError(failure);
    }
}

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
        if (!font) return;
    }
    const std::string keyPath = fontKeyPath + "\\" + category;
    trace.Stage("Read font Name option for " + category);
    attempt([&] { font->Name = ReadOption(keyPath, "Name", defaultName); });
    trace.Stage("Read font Size option for " + category);
    attempt([&] { font->Size = toInteger(ReadOption(keyPath, "Size", std::int32_t{defaultSize})); });
    if (font->Size < 1 || font->Size > 71) font->Size = 8;
    trace.Stage("Read font Color option for " + category);
    attempt([&] { font->Color = toLong(ReadOption(keyPath, "Color", defaultColor)); });
    trace.Stage("Read font Bold option for " + category);
    attempt([&] { font->Bold = ReadOption(keyPath, "Bold", defaultBold); });
    trace.Stage("Read font Italic option for " + category);
    attempt([&] { font->Italic = ReadOption(keyPath, "Italic", defaultItalic); });
    trace.Stage("Read font Underline option for " + category);
    attempt([&] { font->Underline = ReadOption(keyPath, "Underline", defaultUnderline); });
}

void clsOptions::ReadFontDefaults(std::int16_t heading2Size) {
    for (const FontDefault &font : FontDefaults) {
        const bool heading2 = std::string(font.category) == Heading2;
        ReadFont(FontsKey, font.category, font.name, heading2 ? heading2Size : font.size, font.color, font.bold,
                 font.italic, font.underline);
    }
}

void clsOptions::SaveFont(const std::string &fontKeyPath, const std::string &category) {
    ProcedureTrace trace(Module, "SaveFont");
    try {
        if (Fonts.empty()) return;
        trace.Stage("Get Fonts object for " + category);
        const clsFont &font = Fonts.Item(category);
        const std::string keyPath = fontKeyPath + "\\" + category;
        const auto flagText = [](bool flag) { return std::string(flag ? "True" : "False"); };
        trace.Stage("Save option Font name = " + font.Name);
        SaveOption(keyPath, "Name", OptionValue(font.Name));
        trace.Stage("Save option Font size = " + std::to_string(font.Size));
        SaveOption(keyPath, "Size", OptionValue(std::int32_t{font.Size}));
        trace.Stage("Save option Font color = " + std::to_string(font.Color));
        SaveOption(keyPath, "Color", OptionValue(font.Color));
        trace.Stage("Save option Font Bold = " + flagText(font.Bold));
        SaveOption(keyPath, "Bold", OptionValue(font.Bold));
        trace.Stage("Save option Font Italic = " + flagText(font.Italic));
        SaveOption(keyPath, "Italic", OptionValue(font.Italic));
        trace.Stage("Save option Font Underline = " + flagText(font.Underline));
        SaveOption(keyPath, "Underline", OptionValue(font.Underline));
    } catch (const Failure &failure) {
        trace.ShowError(failure);
    } catch (const std::exception &failure) {
        trace.ShowError(failure);
    }
}

} // namespace qm::options

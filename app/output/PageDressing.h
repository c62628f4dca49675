#pragma once
// The page dressing: the header and footer macros, the header and footer texts made
// from the option model's "Header Codes" and "Footer Codes", and the preview window's
// watermark, header and footer on every page.
//
// The macros (module "basCommonRoutines") read the run state (RunState.h) and, for
// "{Page Number}", the CurrentPage of ActivePrinter. The page dressing (module "frmPreview")
// writes onto the surface it is given, with the "Page Header Text" font for both bands.
//
// Every procedure here but GetMacroValue reports its failures through its own error trace
// (ES_WARNING) and returns normally; GetMacroValue gives "Not known" and reports nothing.

#include <QImage>

#include <string>

namespace qm::surface {
class Surface;
}

namespace qm::output {

// The value of one header or footer section: the macro's value for the eight macro names
// (exact, case-sensitive), any other text unchanged; "Not known" when evaluating fails.
std::string GetMacroValue(const std::string &text);
// The three sections of the "Header Codes" / "Footer Codes" record, evaluated left, centre,
// right and joined as left "|" centre "|" right; "" after a reported failure.
std::string GetHeaderText();
std::string GetFooterText();

// The preview window's page dressing (module "frmPreview"), on the surface it is given.
class PageDressing {
public:
    explicit PageDressing(surface::Surface &surface);

    // The watermark picture holder: empty means no watermark. Its size in twips comes from the
    // image's own resolution (dots per metre), 96 dpi when it has none.
    void setWatermarkPicture(const QImage &image);
    const QImage &watermarkPicture() const;
    double watermarkWidth() const;  // twips
    double watermarkHeight() const; // twips

    // The watermark centred on the page (Rect values, then Picture); an empty one draws nothing.
    void PrintWaterMark();
    // The "Page Header Text" font (colour only in ColorMode 2, else black), then the text.
    void PrintPageHeader();
    void PrintPageFooter();
    void PrintPageHeaderFooter(); // watermark, header, footer, in this order

private:
    surface::Surface &surface_;
    QImage watermark_;
};

} // namespace qm::output

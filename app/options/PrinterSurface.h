#pragma once
// What the option model needs of rendering surfaces (the VSPrinter control) and of the windows
// that hold them. The output layer implements these and installs them with setOptionSurfaces;
// until it does, LoadOptions makes no surface the ActivePrinter and the checks skip what only a
// surface can tell or take: whether a paper size is available, and the margins of the validation
// surface with its text area.

#include <cstdint>
#include <optional>

namespace qm::options {

// A sheet as the surface lays it out, in twips.
struct PageExtent {
    double width = 0;
    double height = 0;
    double columnSpacing = 0; // the gap between two text columns
};

class PrinterSurface {
public:
    virtual ~PrinterSurface() = default;
    virtual bool PaperSizeSupported(std::int32_t paperSize) = 0;
    // The sheet of a paper size in an orientation (0 portrait, 1 landscape), so that the checks
    // can refuse margins and columns that leave no room for text; nullopt when the size is not
    // known (a custom size), which skips those checks.
    virtual std::optional<PageExtent> PageExtentFor(std::int32_t /*paperSize*/, std::int32_t /*orientation*/) {
        return std::nullopt;
    }
    // Margins in twips.
    virtual void SetMarginBottom(std::int32_t twips) = 0;
    virtual void SetMarginLeft(std::int32_t twips) = 0;
    virtual void SetMarginRight(std::int32_t twips) = 0;
    virtual void SetMarginTop(std::int32_t twips) = 0;
    // Sets the text-area rectangle to the current column's text area.
    virtual void LoadTextArea() = 0;

protected:
    PrinterSurface() = default;
    PrinterSurface(const PrinterSurface &) = default;
    PrinterSurface &operator=(const PrinterSurface &) = default;
};

class OptionSurfaces {
public:
    virtual ~OptionSurfaces() = default;
    // Makes the preview window's surface the ActivePrinter, which loads the preview window hidden.
    virtual void ActivatePreviewSurface() = 0;
    // The surface of frmValidation, the window that is never shown and serves only the checks.
    virtual PrinterSurface &ValidationSurface() = 0;

protected:
    OptionSurfaces() = default;
    OptionSurfaces(const OptionSurfaces &) = default;
    OptionSurfaces &operator=(const OptionSurfaces &) = default;
};

// Installs the surfaces every clsOptions uses (nullptr: none) and returns the previous ones, so
// that tests can put them back. The caller keeps ownership.
OptionSurfaces *setOptionSurfaces(OptionSurfaces *surfaces);
OptionSurfaces *optionSurfaces();

} // namespace qm::options

#pragma once
// The rendering surfaces of the preview window and of the hidden validation window, and their
// binding to the option model: while an OutputSurfaces lives, LoadOptions makes its preview
// surface the ActivePrinter and the option checks ask its validation surface which paper sizes
// the printer takes. A program has one, made before the options are first loaded; the windows
// that show the surfaces take them from it.

#include "options/PrinterSurface.h"

#include "qm/surface/Surface.h"

namespace qm::output {

class OutputSurfaces final : public options::OptionSurfaces {
public:
    OutputSurfaces();
    ~OutputSurfaces() override;
    OutputSurfaces(const OutputSurfaces &) = delete;
    OutputSurfaces &operator=(const OutputSurfaces &) = delete;

    surface::Surface &preview() { return preview_; }
    surface::Surface &validation() { return validation_; }

    void ActivatePreviewSurface() override;
    options::PrinterSurface &ValidationSurface() override { return validationBinding_; }

private:
    class Binding final : public options::PrinterSurface {
    public:
        explicit Binding(surface::Surface &surface) : surface_(surface) {}
        bool PaperSizeSupported(std::int32_t paperSize) override { return surface_.PaperSizeSupported(paperSize); }
        std::optional<options::PageExtent> PageExtentFor(std::int32_t paperSize, std::int32_t orientation) override;
        void SetMarginBottom(std::int32_t twips) override { surface_.setMarginBottom(twips); }
        void SetMarginLeft(std::int32_t twips) override { surface_.setMarginLeft(twips); }
        void SetMarginRight(std::int32_t twips) override { surface_.setMarginRight(twips); }
        void SetMarginTop(std::int32_t twips) override { surface_.setMarginTop(twips); }
        void LoadTextArea() override { surface_.LoadTextArea(); }

    private:
        surface::Surface &surface_;
    };

    surface::Surface preview_;
    surface::Surface validation_;
    Binding validationBinding_{validation_};
    options::OptionSurfaces *previous_ = nullptr;
};

} // namespace qm::output

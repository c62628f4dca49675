#pragma once
// The preview window's part in composing pages, kept free of widgets so that runs without a
// screen compose the same pages: it handles its surface's NewPage and EndPage events (dressing
// every page with watermark, header, footer and border), starts sections on a fresh column or
// page, and draws the separator rules between sections.

#include "output/PageDressing.h"

#include <functional>

namespace qm::surface {
class Surface;
}

namespace qm::output {

class PreviewPages {
public:
    // Installs the page event handlers on `surface`, which must outlive this object.
    explicit PreviewPages(surface::Surface &surface);
    ~PreviewPages();
    PreviewPages(const PreviewPages &) = delete;
    PreviewPages &operator=(const PreviewPages &) = delete;

    surface::Surface &surface() { return surface_; }
    PageDressing &dressing() { return dressing_; }

    // Starts a new section on a fresh column or page, dressed; a nested call returns at once.
    void PrepareNewPage();
    bool PreparingPage() const { return preparingPage_; }
    // A horizontal rule across the column below the current line; none at the top of a column.
    void DrawSeparatorLine();

    // The page event handlers.
    void vsPrinter_NewPage();
    void vsPrinter_EndPage();

    // Told the page number after every new page, so that the preview and progress windows show it.
    void setPageShownHandler(std::function<void()> handler) { pageShown_ = std::move(handler); }

private:
    surface::Surface &surface_;
    PageDressing dressing_;
    bool preparingPage_ = false;
    std::function<void()> pageShown_;
};

} // namespace qm::output

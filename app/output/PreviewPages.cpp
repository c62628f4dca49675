/*
 * Starts sections, draws the rules between them and dresses pages when the surface reports that
 * one begins or ends. The constructor ties both page events to this object, so writing that runs
 * over a page end reaches the handlers without the writer's help. The new-page handler also resets
 * the writing position, which the other methods rely on to recognise the top of a column.
 */
#include "output/PreviewPages.h"

#include "common/ProcedureTrace.h"
#include "options/OptionModel.h"
#include "output/PageComposer.h"

#include "qm/surface/Surface.h"

#include <exception>

namespace qm::output {

namespace {

constexpr const char *Module = "frmPreview";
constexpr double SeparatorGap = 100;  // twips between the line above and the rule, and below it
constexpr double SeparatorInset = 50; // twips the rule stays inside each side of the column

bool blank(const std::string &text) { return text.find_first_not_of(' ') == std::string::npos; }

} // namespace

PreviewPages::PreviewPages(surface::Surface &surface) : surface_(surface), dressing_(surface) {
    surface_.setNewPageHandler([this] { vsPrinter_NewPage(); });
    surface_.setEndPageHandler([this] { vsPrinter_EndPage(); });
}

// The handlers capture this object and the surface outlives it, so they have to be removed;
// otherwise the next page event would call into a destroyed object.
PreviewPages::~PreviewPages() {
    surface_.setNewPageHandler({});
    surface_.setEndPageHandler({});
}

void PreviewPages::PrepareNewPage() {
    if (preparingPage_) return;
    preparingPage_ = true;
    ProcedureTrace trace(Module, "PrepareNewPage");
    runReported(trace, [&] {
        // Read before the break and put back last, so the section begins with the indent that was
        // in force, whatever the break and the dressing do to it.
        const double indent = surface_.IndentLeft();
        NewPageOrColumn(surface_, false);
        dressing_.PrintPageHeaderFooter();
        surface_.setCurrentY(surface_.MarginTop());
        surface_.setIndentLeft(indent);
    });
    // Reached after a failure too, because runReported returns normally. A flag left set would
    // turn every later call into a no-op.
    preparingPage_ = false;
}

void PreviewPages::DrawSeparatorLine() {
    ProcedureTrace trace(Module, "DrawSeparatorLine");
    runReported(trace, [&] {
        if (surface_.CurrentLine() == 1) return;
        surface_.setPenWidth(1);
        surface_.setPenColor(0);
        const double y = surface_.CurrentY() + SeparatorGap;
        surface_.LoadTextArea();
        surface_.DrawLine(surface_.RectLeft() + SeparatorInset, y, surface_.RectRight() - SeparatorInset, y);
        surface_.setCurrentY(surface_.CurrentY() + SeparatorGap);
    });
}

void PreviewPages::vsPrinter_NewPage() {
    ProcedureTrace trace(Module, "vsPrinter_NewPage");
    runReported(trace, [&] {
        dressing_.PrintPageHeaderFooter();
        const options::clsOptions &options = options::Options();
        // The cover page has no border.
        const bool coverPage = !blank(options.CoverSheetFileName) && surface_.PageCount() == 1;
        surface_.setPageBorder(coverPage ? 0 : options.PageBorder);
        // The watermark has just moved the rectangle to its own place, so the text area must be
        // loaded again before RectLeft means the column's edge.
        surface_.LoadTextArea();
        surface_.setCurrentX(surface_.RectLeft());
        surface_.setCurrentY(surface_.MarginTop());
        surface_.setCurrentLine(1);
        if (pageShown_) pageShown_();
    });
}

// Dressing the page again as it ends lets the header and footer name the class or file reached by
// then, not the one current when the page began.
void PreviewPages::vsPrinter_EndPage() {
    ProcedureTrace trace(Module, "vsPrinter_EndPage");
    runReported(trace, [&] { dressing_.PrintPageHeaderFooter(); });
}

} // namespace qm::output

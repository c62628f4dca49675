/*
 * Holds the geometry and output scale that new pages start with, and derives column positions from
 * them. Setters store a value and copy it to the open page, if there is one; otherwise it waits
 * for the next blankPage().
 */
#include <qm/surface/PageFrame.h>

#include <algorithm>

namespace qm::surface {

double PageFrame::columnWidth(int columns) const {
    const int count = std::max(1, columns);
    const double area = geometry_.width - geometry_.marginLeft - geometry_.marginRight;
    // Two columns have one gap: width 12240, margins 1440 and spacing 720 give (9360 - 720) / 2 =
    // 4320.
    return (area - (count - 1) * geometry_.columnSpacing) / count;
}

double PageFrame::columnLeft(int column) const {
    // Columns count from 1 here; with those numbers column 2 starts at 1440 + 5040 = 6480.
    return geometry_.marginLeft + (column - 1) * (columnWidth(geometry_.columns) + geometry_.columnSpacing);
}

double PageFrame::columnRight(int column) const { return columnLeft(column) + columnWidth(geometry_.columns); }

Page PageFrame::blankPage() const {
    Page page;
    page.geometry = geometry_;
    page.outputScale = scaleOutput_;
    return page;
}

void PageFrame::setScaleOutput(double percent) {
    // Zero, negative and NaN all fail this test and become 100.
    scaleOutput_ = percent > 0 ? percent : 100;
    if (Page *page = document_.openPage()) page->outputScale = scaleOutput_;
}

void PageFrame::setMarginLeft(double twips) {
    geometry_.marginLeft = twips;
    applyGeometry();
}

void PageFrame::setMarginTop(double twips) {
    geometry_.marginTop = twips;
    applyGeometry();
}

void PageFrame::setMarginRight(double twips) {
    geometry_.marginRight = twips;
    applyGeometry();
}

void PageFrame::setMarginBottom(double twips) {
    geometry_.marginBottom = twips;
    applyGeometry();
}

void PageFrame::setPageWidth(double twips) {
    geometry_.width = twips;
    applyGeometry();
}

void PageFrame::setPageHeight(double twips) {
    geometry_.height = twips;
    applyGeometry();
}

void PageFrame::setColumnSpacing(double twips) {
    geometry_.columnSpacing = twips;
    applyGeometry();
}

void PageFrame::setColumns(int columns) {
    geometry_.columns = std::max(1, columns);
    applyGeometry();
}

void PageFrame::applyGeometry() {
    // Copies the whole geometry, but moves nothing already placed on the page.
    if (Page *page = document_.openPage()) page->geometry = geometry_;
}

} // namespace qm::surface

/*
 * Adds a line in the current pen to the open page, if any.
 */
#include <qm/surface/LinePen.h>

namespace qm::surface {

void LinePen::DrawLine(double x1, double y1, double x2, double y2) {
    if (Page *page = document_.openPage()) page->ops.emplace_back(LineOp{x1, y1, x2, y2, penWidth_, penColor_});
}

} // namespace qm::surface

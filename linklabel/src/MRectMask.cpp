/*
 * Builds an all-set bitmap, raising each dimension below one to one.
 */
#include "MRectMask.h"

namespace qm::linklabel::MRectMask {

QBitmap forSize(const QSize &innerSize) {
    QBitmap mask(innerSize.expandedTo(QSize(1, 1)));
    mask.fill(Qt::color1);
    return mask;
}

} // namespace qm::linklabel::MRectMask

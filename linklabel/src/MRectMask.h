#pragma once
// The mask that makes the whole rectangle of the control respond to the mouse, even where a
// transparent caption leaves the background uncovered.

#include <QBitmap>
#include <QSize>

namespace qm::linklabel::MRectMask {

// A monochrome bitmap of `innerSize` pixels, every bit set.
QBitmap forSize(const QSize &innerSize);

} // namespace qm::linklabel::MRectMask

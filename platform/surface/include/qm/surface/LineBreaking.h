#pragma once
// Greedy word wrapping, one line at a time, so that a page or column break between two lines can
// change the room of the next one. Widths come from a measuring function, so the surface wraps
// with exactly the font metrics it draws with.

#include <QString>
#include <QStringView>

#include <functional>

namespace qm::surface {

using MeasureText = std::function<double(QStringView)>;

struct TakenLine {
    QString text;           // what goes on this line, without trailing spaces
    qsizetype consumed = 0; // characters of the input used up, spaces after the break included
};

// The longest start of `rest` that ends at a word boundary and measures no more than `available`.
// When not even the first word fits: on a `fresh` line (nothing written on it yet, so a new line
// would not help) the word is split after as many characters as fit, at least one, so wrapping
// always makes progress; otherwise nothing is taken and the caller ends the line first.
// Spaces at the start of `rest` are kept (they indent code lines).
TakenLine takeLine(QStringView rest, double available, bool fresh, const MeasureText &measure);

} // namespace qm::surface

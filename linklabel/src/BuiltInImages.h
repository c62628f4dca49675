#pragma once
// The control's own images: the picture shown in the Graphical style when the user gives none,
// and the pointer shown over the control.

#include <QCursor>
#include <QPixmap>

namespace qm::linklabel {

QPixmap builtInPicture();
// The desktop theme's pointing hand, the pointer people expect over a link.
QCursor linkCursor();

} // namespace qm::linklabel

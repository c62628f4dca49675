#pragma once
// Colours as the control's interface and its saved properties hold them: an automation OLE_COLOR,
// red + 256 * green + 65536 * blue, or, with the high bit set, the number of a system colour that
// is looked up in the palette only when the colour is drawn. Use these helpers wherever a
// Pennacor colour meets a QColor.

#include "qm/linklabel/TessavelExport.h"

#include <QColor>
#include <QPalette>
#include <QtGlobal>

namespace qm::linklabel {

using OleColor = quint32;

namespace olecolor {
constexpr OleColor SystemFlag = 0x80000000U;
constexpr OleColor ButtonFace = SystemFlag | 15U; // the face of dialogs and buttons
constexpr OleColor ButtonText = SystemFlag | 18U; // text on dialogs and buttons
constexpr OleColor Blue = 0xFF0000U;

constexpr OleColor system(quint32 index) { return SystemFlag | index; }
constexpr bool isSystem(OleColor color) { return (color & SystemFlag) != 0; }
} // namespace olecolor

// The colour to draw. A system colour takes the palette role that plays its part on this desktop:
// button face is the background of dialogs (QPalette::Window), button text their text. A system
// number without such a role draws as the window text colour.
TESSAVEL_EXPORT QColor toQColor(OleColor color, const QPalette &palette);
// The plain (non-system) OLE_COLOR of `color`; transparency is dropped.
TESSAVEL_EXPORT OleColor fromQColor(const QColor &color);

} // namespace qm::linklabel

/*
 * Passes the RTF string to ParagraphText unchanged, without interpreting control words here.
 */
#include <qm/surface/Surface.h>

namespace qm::surface {

void Surface::RtfText(const QString &rtf) { ParagraphText(rtf); }

} // namespace qm::surface

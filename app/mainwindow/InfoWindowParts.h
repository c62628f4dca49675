#pragma once
// The parts that the splash window and the about box share: the product banner, the bold
// headings over the maker's addresses and the hyperlink labels that open them.

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace qm::ui {

inline const QColor DarkRed(0x80, 0x00, 0x00);
inline const QColor DarkBlue(0x00, 0x00, 0x80);

// The banner label, horizontally centred at 150 twips from the top of `window`.
QLabel *placeBanner(QWidget &window);
// A bold heading ("Internet", "Email") centred on `window` with its top at `topTwips`.
QLabel *addHeading(QWidget &window, const QString &text, const QColor &color, int topTwips);
// A hyperlink label showing `caption` and opening `address`, centred with its top at `topTwips`;
// when the desktop cannot open the address, a message tells the user.
QWidget *addLink(QWidget &window, const QString &caption, const QString &address, int topTwips);

} // namespace qm::ui

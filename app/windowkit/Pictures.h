#pragma once
// The program's pictures, drawn rather than loaded, so that they are sharp at every size and
// share one palette: the product banner, the toolbar and tree pictures by their keys, the
// program icon and the background of the information windows.

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

class QPainter;

namespace qm::ui::pictures {

// The product-name banner, 216 × 36 pixels at 1:1.
QPixmap banner();
// Toolbar pictures: "Export", "Help", "Options", "Preview", "Print", "Refresh", "Check", "Uncheck".
// Tree pictures: "Reference", "Control", "References", "Controls", "AllComponents".
// A null icon for any other key.
QIcon picture(const QString &key);
QIcon programIcon();
// The program icon drawn at `size` × `size` pixels, for the desktop's icon theme.
QImage programPicture(int size);
// Paints the program icon on a 32 × 32 grid, for a vector copy of it (the scalable theme icon).
void paintProgramPicture(QPainter &painter);
// The soft background of the splash window and the about box.
QPixmap formBackground(QSize size);

} // namespace qm::ui::pictures

#include "BuiltInImages.h"

#include <QPainter>
#include <QPainterPath>

namespace qm::linklabel {

QPixmap builtInPicture() {
    // Two interlocking chain links: drawn rather than shipped, so the library carries no files.
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(16, 16);
    painter.rotate(-45);
    QPen pen(QColor(0, 0, 255), 3.5);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(-14, -5, 17, 10), 5, 5);
    painter.drawRoundedRect(QRectF(-3, -5, 17, 10), 5, 5);
    return picture;
}

QCursor linkCursor() { return QCursor(Qt::PointingHandCursor); }

} // namespace qm::linklabel

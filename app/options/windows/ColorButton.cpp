/*
 * Converts between QColor and the packed colour number, and redraws the button's icon whenever
 * that number is set. A click runs choose, which hands a valid choice to pick, and pick signals
 * only if the number differs.
 */
#include "options/windows/ColorButton.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

namespace qm::options::windows {

QColor colorFromRgb(std::int32_t rgb) { return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }

std::int32_t rgbFromColor(const QColor &color) { return color.red() + 256 * color.green() + 65536 * color.blue(); }

ColorButton::ColorButton(QWidget *parent) : QToolButton(parent) {
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(40, 14));
    connect(this, &QToolButton::clicked, this, &ColorButton::choose);
    showSwatch();
}

void ColorButton::setColor(std::int32_t rgb) {
    color_ = rgb;
    showSwatch();
}

void ColorButton::pick(std::int32_t rgb) {
    if (rgb == color_) return;
    setColor(rgb);
    emit colorChanged();
}

void ColorButton::choose() {
    const QColor chosen = QColorDialog::getColor(colorFromRgb(color_), this);
    // A cancelled chooser returns an invalid colour, which leaves the old one in place.
    if (chosen.isValid()) pick(rgbFromColor(chosen));
}

void ColorButton::showSwatch() {
    QPixmap swatch(iconSize());
    swatch.fill(colorFromRgb(color_));
    QPainter painter(&swatch);
    painter.setPen(palette().color(QPalette::WindowText));
    // A one-pixel outline falls one pixel outside the right and bottom edges, so the rectangle is
    // shrunk to stay within the pixmap.
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    painter.end();
    setIcon(QIcon(swatch));
}

} // namespace qm::options::windows

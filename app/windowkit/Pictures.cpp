/*
 * Paints the program's pictures as vector drawings on a 32 × 32 canvas and renders them as icons,
 * images and pixmaps. The shared helpers for pages, text lines, arrows, folders and books leave
 * their pen and brush set on the painter, so a drawing has to choose its own again after calling
 * one. picture() finds a drawing by key in drawings() and passes it through iconOf() to
 * drawnImage(), which scales the canvas to pixels. drawProgram() is outside that table and serves
 * the program icon, the banner and the form background.
 */
#include "windowkit/Pictures.h"

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

#include <cmath>
#include <numbers>
#include <functional>
#include <map>

namespace qm::ui::pictures {

namespace {

// One palette for every picture.
const QColor Ink(0x2b, 0x3a, 0x4f);
const QColor Blue(0x2f, 0x6d, 0xb5);
const QColor LightBlue(0xa9, 0xc8, 0xec);
const QColor Green(0x3c, 0x9a, 0x48);
const QColor Orange(0xe0, 0x8a, 0x1e);
const QColor Red(0xc8, 0x3b, 0x32);
const QColor Paper(0xfd, 0xfd, 0xfb);
const QColor Grey(0x8a, 0x93, 0x9e);
const QColor FolderYellow(0xf2, 0xc2, 0x4f);

using Draw = std::function<void(QPainter &)>; // draws on a 32 × 32 canvas

// Round caps reach half the pen width beyond a line's ends, so a 3.4 wide stroke covers 1.7 more
// at each end; leave that room at the canvas edge.
QPen outline(const QColor &color, double width = 1.6) {
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Draws a sheet with its top right corner folded. The outline cuts the corner off and the two
// lines at the end draw the flap. The fold is 30% of the width: a page 18 wide with its right edge
// at 22.5 folds 5.4, from x = 17.1.
void page(QPainter &p, const QRectF &r) {
    QPainterPath path;
    const double fold = r.width() * 0.3;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(outline(Ink, 1.4));
    p.setBrush(Paper);
    p.drawPath(path);
    p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
    p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
}

// Every second line is drawn at 75% of the width, to look like the ragged end of a paragraph. With
// left 8, top 11, width 10 and four lines, they lie at y = 11, 14.5, 18 and 21.5, and end at x =
// 18 and 15.5 by turns.
void textLines(QPainter &p, double left, double top, double width, int count, double gap = 3.5) {
    p.setPen(outline(LightBlue.darker(115), 1.4));
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(left, top + i * gap), QPointF(left + width * (i % 2 ? 0.75 : 1.0), top + i * gap));
}

void arrow(QPainter &p, QPointF from, QPointF to, const QColor &color, double width = 3.2) {
    p.setPen(outline(color, width));
    p.drawLine(from, to);
    // The head is turned to the shaft's direction: its point lies 2 beyond `to`, its barbs 6.5
    // back at 0.6 radians to either side. For the export arrow, ending at (28, 21), the point is
    // at (30, 21) and the barbs near (22.6, 17.3) and (22.6, 24.7).
    const double angle = std::atan2(to.y() - from.y(), to.x() - from.x());
    const double head = 6.5;
    QPolygonF tip;
    tip << to + QPointF(std::cos(angle) * 2, std::sin(angle) * 2)
        << to - QPointF(std::cos(angle - 0.6) * head, std::sin(angle - 0.6) * head)
        << to - QPointF(std::cos(angle + 0.6) * head, std::sin(angle + 0.6) * head);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(tip);
}

void checkBox(QPainter &p) {
    p.setPen(outline(Ink, 1.6));
    p.setBrush(Paper);
    p.drawRoundedRect(QRectF(5, 5, 22, 22), 4, 4);
}

// Painted from back to front: the body covers the foot of the upper sheet (y 12 to 13.5), and the
// lower sheet then covers the body's front edge.
void drawPrint(QPainter &p) {
    p.setPen(outline(Ink, 1.4));
    p.setBrush(Paper);
    p.drawRect(QRectF(9, 3.5, 14, 10));
    QLinearGradient body(0, 12, 0, 25);
    body.setColorAt(0, QColor(0xd9, 0xde, 0xe4));
    body.setColorAt(1, QColor(0xa8, 0xb0, 0xba));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(3.5, 12, 25, 12), 3, 3);
    p.setBrush(Paper);
    p.drawRect(QRectF(8.5, 20, 15, 9));
    textLines(p, 11, 23.5, 10, 2, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(Green);
    p.drawEllipse(QPointF(24.5, 16), 1.5, 1.5);
}

void drawPreview(QPainter &p) {
    page(p, QRectF(4.5, 3.5, 18, 24));
    textLines(p, 8, 11, 10, 4);
    // The handle goes first because its inner end lies inside the lens, about 5.7 from a centre
    // whose radius is 6; the ring then covers the joint. The lens is slightly transparent, so the
    // page shows through.
    p.setPen(outline(Ink, 3.6));
    p.drawLine(QPointF(23.5, 23.5), QPointF(28.5, 28.5));
    p.setPen(outline(Blue, 2.2));
    p.setBrush(QColor(0xdd, 0xea, 0xf8, 220));
    p.drawEllipse(QPointF(19.5, 19.5), 6, 6);
}

void drawExport(QPainter &p) {
    page(p, QRectF(4.5, 3.5, 18, 24));
    textLines(p, 8, 11, 10, 4);
    arrow(p, QPointF(14, 21), QPointF(28, 21), Green);
}

void drawOptions(QPainter &p) {
    // Moves the origin to the canvas centre and leaves it there, so anything drawn after this
    // function on the same painter is shifted unless the caller saves and restores it.
    p.translate(16, 16);
    QPainterPath gear;
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        // Sixteen steps of 22.5° alternate between tooth (13.5) and gap (10.5). Step 0 runs from
        // -11.25° to 11.25°, and each step starts at the angle where the last one ended, so the
        // joining line is the straight side of a tooth.
        const double radius = i % 2 ? 10.5 : 13.5;
        const double a0 = (i - 0.5) * std::numbers::pi / teeth, a1 = (i + 0.5) * std::numbers::pi / teeth;
        const QPointF p0(std::cos(a0) * radius, std::sin(a0) * radius),
            p1(std::cos(a1) * radius, std::sin(a1) * radius);
        if (i == 0) gear.moveTo(p0);
        else gear.lineTo(p0);
        gear.lineTo(p1);
    }
    gear.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(QPointF(0, 0), 4.5, 4.5);
    QLinearGradient metal(-12, -12, 12, 12);
    metal.setColorAt(0, QColor(0x9c, 0xb4, 0xd0));
    metal.setColorAt(1, Blue);
    p.setPen(outline(Ink, 1.3));
    p.setBrush(metal);
    // Subtracting the hole, rather than painting over it, leaves the centre transparent on any
    // background.
    p.drawPath(gear.subtracted(hole));
}

void drawHelp(QPainter &p) {
    QRadialGradient ball(12, 10, 18);
    ball.setColorAt(0, QColor(0x5f, 0x99, 0xdb));
    ball.setColorAt(1, Blue.darker(115));
    p.setPen(outline(Blue.darker(150), 1.2));
    p.setBrush(ball);
    p.drawEllipse(QRectF(3, 3, 26, 26));
    QFont font(QStringLiteral("DejaVu Sans"));
    // A pixel size is in canvas units here and grows with the painter's scale, where a point size
    // would also depend on the device's resolution.
    font.setPixelSize(19);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, QStringLiteral("?"));
}

void drawRefresh(QPainter &p) {
    p.setPen(outline(Green, 3.4));
    p.setBrush(Qt::NoBrush);
    const QRectF ring(6, 6, 20, 20);
    // drawArc() counts in sixteenths of a degree, counterclockwise from three o'clock, hence the
    // factors of 16.
    p.drawArc(ring, 100 * 16, 230 * 16);
    p.drawArc(ring, -80 * 16, 50 * 16);
    // Heads at the ends of the two arcs, pointing on round the circle.
    const auto head = [&p](double degrees) {
        const double a = degrees * std::numbers::pi / 180;
        // The sine is subtracted because y grows downwards. At 100° the head's base is centred
        // near (14.3, 6.2), just left of the top, and its point lies near (19.7, 5.2).
        const QPointF at(16 + 10 * std::cos(a), 16 - 10 * std::sin(a));
        const QPointF along(std::sin(a), std::cos(a)); // direction of travel, clockwise
        const QPointF across(std::cos(a), -std::sin(a));
        QPolygonF tip;
        tip << at + along * 5.5 << at + across * 5 << at - across * 5;
        p.setPen(Qt::NoPen);
        p.setBrush(Green);
        p.drawPolygon(tip);
    };
    head(100);
    head(-80);
}

void drawCheck(QPainter &p) {
    checkBox(p);
    p.setPen(outline(Green, 3.4));
    p.drawPolyline(QPolygonF() << QPointF(9.5, 16.5) << QPointF(14, 21.5) << QPointF(23, 10));
}

void drawUncheck(QPainter &p) {
    checkBox(p);
    p.setPen(outline(Red, 3.0));
    p.drawLine(QPointF(11, 11), QPointF(21, 21));
    p.drawLine(QPointF(21, 11), QPointF(11, 21));
}

// The darker back, with its tab, is drawn first; the front panel starts at y = 11, so a strip of
// the back stays visible above it.
void folder(QPainter &p, const QColor &color) {
    p.setPen(outline(color.darker(160), 1.4));
    p.setBrush(color.darker(115));
    QPainterPath back;
    back.moveTo(3.5, 8);
    back.lineTo(3.5, 5);
    back.lineTo(12, 5);
    back.lineTo(14.5, 8);
    back.lineTo(28.5, 8);
    back.lineTo(28.5, 26.5);
    back.lineTo(3.5, 26.5);
    back.closeSubpath();
    p.drawPath(back);
    QLinearGradient front(0, 11, 0, 27);
    front.setColorAt(0, color.lighter(115));
    front.setColorAt(1, color);
    p.setBrush(front);
    p.drawRoundedRect(QRectF(3.5, 11, 25, 15.5), 1.5, 1.5);
}

void book(QPainter &p, const QRectF &r, const QColor &color) {
    p.setPen(outline(color.darker(170), 1.3));
    QLinearGradient cover(r.topLeft(), r.topRight());
    cover.setColorAt(0, color.darker(120));
    cover.setColorAt(1, color.lighter(110));
    p.setBrush(cover);
    p.drawRoundedRect(r, 1.5, 1.5);
    p.setPen(outline(Paper, 1.4));
    p.drawLine(QPointF(r.left() + 3, r.top() + 2), QPointF(r.left() + 3, r.bottom() - 2));
    p.drawLine(QPointF(r.left() + 6, r.top() + r.height() * 0.3), QPointF(r.right() - 3, r.top() + r.height() * 0.3));
}

void drawReference(QPainter &p) { book(p, QRectF(7, 3.5, 18, 25), Blue); }

// The books overlap, so the order decides what shows: the orange one covers the green from x = 10,
// and the blue one covers the orange from x = 16.5.
void drawReferences(QPainter &p) {
    book(p, QRectF(3.5, 5, 13, 23), Green);
    book(p, QRectF(10, 3.5, 13, 24.5), Orange);
    book(p, QRectF(16.5, 5, 12, 23), Blue);
}

void drawControl(QPainter &p) {
    // A small form with a button and a box on it.
    p.setPen(outline(Ink, 1.4));
    p.setBrush(Paper);
    p.drawRoundedRect(QRectF(3.5, 5.5, 25, 21), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(Blue);
    // Inset by 0.7, half the width of the frame's 1.4 pen, so that the bar meets the border
    // without covering it.
    p.drawRect(QRectF(4.2, 6.2, 23.6, 4.5));
    p.setPen(outline(Ink, 1.2));
    p.setBrush(QColor(0xe4, 0xe8, 0xee));
    p.drawRoundedRect(QRectF(8, 18, 16, 5.5), 1.5, 1.5);
    p.setBrush(Orange);
    p.drawRect(QRectF(8, 13, 4, 3));
    p.setPen(outline(Grey, 1.3));
    p.drawLine(QPointF(14, 14.5), QPointF(24, 14.5));
}

void drawControls(QPainter &p) { folder(p, FolderYellow); }

void drawAllComponents(QPainter &p) {
    folder(p, FolderYellow);
    p.save();
    // The book shrinks to about 12.9 to 22.8 across and 10.9 to 24.7 down, which places it on the
    // folder's front.
    p.translate(9, 9);
    p.scale(0.55, 0.55);
    drawReference(p);
    p.restore();
}

void drawProgram(QPainter &p) {
    page(p, QRectF(4.5, 3.5, 20, 25));
    textLines(p, 8, 12, 10, 4);
    // The quill across the page.
    QPainterPath feather;
    // One curve runs down an edge of the feather to (12.5, 23.5) and the other returns along the
    // opposite edge, closing the shape. The shaft drawn last goes on to (11, 27.5), past the
    // feather, as the nib.
    feather.moveTo(28.5, 2.5);
    feather.cubicTo(21, 5, 15, 13, 12.5, 23.5);
    feather.cubicTo(18, 19, 26, 13, 28.5, 2.5);
    QLinearGradient vane(28, 3, 13, 23);
    vane.setColorAt(0, Orange.lighter(120));
    vane.setColorAt(1, Red);
    p.setPen(outline(Red.darker(150), 1.0));
    p.setBrush(vane);
    p.drawPath(feather);
    p.setPen(outline(Ink, 1.4));
    p.drawLine(QPointF(27, 4.5), QPointF(11, 27.5));
}

const std::map<QString, Draw> &drawings() {
    // Built on the first call and kept. Keys are matched exactly, including case, so renaming one
    // means changing the callers of picture() too.
    static const std::map<QString, Draw> all = {
        {QStringLiteral("Export"), drawExport},
        {QStringLiteral("Help"), drawHelp},
        {QStringLiteral("Options"), drawOptions},
        {QStringLiteral("Preview"), drawPreview},
        {QStringLiteral("Print"), drawPrint},
        {QStringLiteral("Refresh"), drawRefresh},
        {QStringLiteral("Check"), drawCheck},
        {QStringLiteral("Uncheck"), drawUncheck},
        {QStringLiteral("Reference"), drawReference},
        {QStringLiteral("Control"), drawControl},
        {QStringLiteral("References"), drawReferences},
        {QStringLiteral("Controls"), drawControls},
        {QStringLiteral("AllComponents"), drawAllComponents},
    };
    return all;
}

// The drawings are made on a 32 × 32 grid.
QImage drawnImage(const Draw &draw, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before anything is drawn on it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps canvas units to pixels: at size 48 the factor is 1.5, and a point at 28.5 lands on
    // 42.75.
    painter.scale(size / 32.0, size / 32.0);
    draw(painter);
    painter.end();
    return image;
}

// Draws each size afresh from the vectors instead of resizing one bitmap, which keeps small icons
// sharp. QPixmap needs a running QGuiApplication, so this cannot be called before there is one.
QIcon iconOf(const Draw &draw) {
    QIcon icon;
    for (const int size : {16, 20, 24, 32, 48, 64}) icon.addPixmap(QPixmap::fromImage(drawnImage(draw, size)));
    return icon;
}

} // namespace

// An unknown key gives a null icon, not an error. Nothing is cached: each call draws all six sizes
// again.
QIcon picture(const QString &key) {
    const auto found = drawings().find(key);
    return found == drawings().end() ? QIcon() : iconOf(found->second);
}

QIcon programIcon() { return iconOf(drawProgram); }
QImage programPicture(int size) { return drawnImage(drawProgram, size); }
// Draws in the painter's current coordinates and sets no antialiasing; the caller provides a 32 ×
// 32 space and the render hints.
void paintProgramPicture(QPainter &painter) { drawProgram(painter); }

QPixmap banner() {
    QPixmap pixmap(216, 36);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient band(0, 0, 216, 0);
    band.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
    band.setColorAt(1, QColor(0x3b, 0x7f, 0xc9));
    p.setPen(Qt::NoPen);
    p.setBrush(band);
    p.drawRoundedRect(QRectF(0.5, 0.5, 215, 35), 6, 6);
    p.save();
    // Unscaled, the picture's canvas takes x 4 to 36 and y 2 to 34 of the banner, which leaves the
    // text to start at 40.
    p.translate(4, 2);
    drawProgram(p);
    p.restore();
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(22);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    p.setFont(font);
    // The faint black copy, one pixel right and down, is the shadow and has to be drawn before the
    // white text.
    p.setPen(QColor(0, 0, 0, 70));
    p.drawText(QRectF(41, 1, 175, 36), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Quillmark"));
    p.setPen(Qt::white);
    p.drawText(QRectF(40, 0, 175, 36), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Quillmark"));
    return pixmap;
}

QPixmap formBackground(QSize size) {
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    QLinearGradient wash(0, 0, 0, size.height());
    wash.setColorAt(0, QColor(0xf4, 0xf7, 0xfb));
    wash.setColorAt(1, QColor(0xdc, 0xe6, 0xf2));
    p.fillRect(pixmap.rect(), wash);
    // A faint quill in the lower corner.
    p.setRenderHint(QPainter::Antialiasing);
    // Set after the wash is filled, so that only the quill picture is faint.
    p.setOpacity(0.07);
    // The scale follows the width alone, making the 32 unit canvas half as wide as the form. For
    // 640 × 480 it is 10 and the origin (288, 140), so the canvas ends at (608, 460), 2 units
    // above the bottom. On a form less than 34 units high the top of the canvas is cut off.
    const double scale = size.width() / 64.0;
    p.translate(size.width() * 0.45, size.height() - 34 * scale);
    p.scale(scale, scale);
    drawProgram(p);
    return pixmap;
}

} // namespace qm::ui::pictures

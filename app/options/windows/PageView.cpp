/*
 * Draws the surface's preview page as a white sheet with a shadow, at the largest whole percentage
 * that fits the frame within the surface's zoom limits. The zoom is worked out afresh at each
 * paint, so a resize needs no handling of its own. showEnlarged puts a second view of the same
 * surface in a modal dialog, which a click closes.
 */
#include "options/windows/PageView.h"

#include "options/windows/ColorButton.h"

#include "qm/surface/PageRenderer.h"
#include "qm/surface/Surface.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qm::options::windows {

namespace {
constexpr int PageGap = 6; // pixels round the page
constexpr int ShadowOffset = 3;
} // namespace

PageView::PageView(surface::Surface &surface, QWidget *parent) : QFrame(parent), surface_(surface) {
    setFrameStyle(QFrame::Sunken | QFrame::StyledPanel);
}

int PageView::zoomPercent() const {
    const surface::PageGeometry &page =
        surface_.PageCount() > 0 ? surface_.page(surface_.PreviewPage()).geometry : surface_.geometry();
    const double actualSize = surface::scaleForDpi(logicalDpiX());
    const QRect room = contentsRect().adjusted(PageGap, PageGap, -PageGap - ShadowOffset, -PageGap - ShadowOffset);
    if (page.width <= 0 || page.height <= 0 || room.isEmpty()) return surface_.ZoomMin();
    // The tighter direction decides. At an actual-size scale of 1, room of 400 by 400 for a page
    // of 600 by 800 gives the smaller of 0.67 and 0.5, so 50 percent.
    const double fit = std::min(room.width() / page.width, room.height() / page.height) / actualSize * 100;
    // Rounding down keeps the page inside the room. The upper limit is raised to ZoomMin if it
    // lies below, because std::clamp needs ordered bounds.
    return std::clamp(static_cast<int>(std::floor(fit)), surface_.ZoomMin(),
                      std::max(surface_.ZoomMin(), surface_.ZoomMax()));
}

void PageView::paintEvent(QPaintEvent *event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect area = contentsRect();
    painter.setClipRect(area);
    painter.fillRect(area, colorFromRgb(static_cast<std::int32_t>(surface_.EmptyColor())));
    if (surface_.PageCount() == 0) return;

    const surface::Page &page = surface_.page(surface_.PreviewPage());
    const double scale = surface::scaleForDpi(logicalDpiX()) * zoomPercent() / 100.0;
    const QSize size(static_cast<int>(std::lround(page.geometry.width * scale)),
                     static_cast<int>(std::lround(page.geometry.height * scale)));
    // Centres the page, but holds the gap when the page is larger than the view: a width of 300
    // for a sheet of 500 gives -100, so 6 is used and the clip cuts the rest.
    const QPoint corner(area.left() + std::max(PageGap, (area.width() - size.width()) / 2),
                        area.top() + std::max(PageGap, (area.height() - size.height()) / 2));
    const QRect sheet(corner, size);
    // The shadow is painted first so that the sheet covers all but its offset edge.
    painter.fillRect(sheet.translated(ShadowOffset, ShadowOffset), palette().color(QPalette::Shadow));
    painter.fillRect(sheet, Qt::white);
    painter.translate(corner);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    surface::renderPage(page, painter, scale);
}

void PageView::mouseReleaseEvent(QMouseEvent *event) {
    QFrame::mouseReleaseEvent(event);
    // Releasing the button outside the view does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

void showEnlarged(surface::Surface &surface, QWidget *owner) {
    QDialog window(owner);
    window.setObjectName(QStringLiteral("SamplePageEnlarged"));
    window.setWindowTitle(owner ? owner->windowTitle() : QString());
    auto *view = new PageView(surface, &window);
    view->setToolTip(QStringLiteral("Click to close"));
    QObject::connect(view, &PageView::clicked, &window, &QDialog::accept);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    // A page upright, as high as most of the screen, in the proportions of the page.
    const surface::PageGeometry &page = surface.PageCount() > 0 ? surface.page(1).geometry : surface.geometry();
    const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int height = area.height() * 85 / 100;
    const double ratio = page.height > 0 ? page.width / page.height : 0.75;
    // An area of 1920 by 1080 gives a height of 918 and, for a ratio of 0.75, a width of 688. A
    // wide page is cut off at nine tenths of the screen's width.
    window.resize(std::min(area.width() * 9 / 10, static_cast<int>(height * ratio)), height);
    window.exec();
}

} // namespace qm::options::windows

#include "PageView.h"

#include "ColorButton.h"

#include "qm/surface/PageRenderer.h"
#include "qm/surface/Surface.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace qm::options::windows {

namespace {
constexpr int PageGap = 6;   // pixels round the page
constexpr int ShadowOffset = 3;
} // namespace

PageView::PageView(surface::Surface &surface, QWidget *parent) : QFrame(parent), surface_(surface)
{
    setFrameStyle(QFrame::Sunken | QFrame::StyledPanel);
}

int PageView::zoomPercent() const
{
    const surface::PageGeometry &page =
        surface_.PageCount() > 0 ? surface_.page(surface_.PreviewPage()).geometry : surface_.geometry();
    const double actualSize = surface::scaleForDpi(logicalDpiX());
    const QRect room = contentsRect().adjusted(PageGap, PageGap, -PageGap - ShadowOffset, -PageGap - ShadowOffset);
    if (page.width <= 0 || page.height <= 0 || room.isEmpty()) return surface_.ZoomMin();
    const double fit = std::min(room.width() / page.width, room.height() / page.height) / actualSize * 100;
    return std::clamp(static_cast<int>(std::floor(fit)), surface_.ZoomMin(), std::max(surface_.ZoomMin(), surface_.ZoomMax()));
}

void PageView::paintEvent(QPaintEvent *event)
{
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
    const QPoint corner(area.left() + std::max(PageGap, (area.width() - size.width()) / 2),
                        area.top() + std::max(PageGap, (area.height() - size.height()) / 2));
    const QRect sheet(corner, size);
    painter.fillRect(sheet.translated(ShadowOffset, ShadowOffset), palette().color(QPalette::Shadow));
    painter.fillRect(sheet, Qt::white);
    painter.translate(corner);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    surface::renderPage(page, painter, scale);
}

} // namespace qm::options::windows

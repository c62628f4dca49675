/*
 * Shows the pages of a Surface in a scrolling viewport. layoutPages() turns the surface's current
 * page, zoom and zoom mode into placements_, rectangles in content coordinates with a scale each.
 * Painting, hit tests, the mark on found text and the selection all read those placements and
 * subtract or add the scroll bars' values, so a change of page, zoom, mode or view size has to be
 * followed by a new layout. While a run writes pages, pagesAdded() repaints as little as it can
 * and thumbnails are drawn within a share of the run's time; those left over are taken up by later
 * paints.
 */
#include "output/windows/PreviewPageView.h"

#include "output/PreviewFind.h"
#include "output/RunState.h"
#include "output/windows/SurfaceColors.h"

#include "qm/surface/PageRenderer.h"
#include "qm/surface/Surface.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace qm::output {

namespace {

constexpr int WheelNotch = 120; // eighths of a degree
constexpr int ShadowOffset = 3; // pixels right and down of a page

// The size of a page in page units, at least 1 each way, because the fitted modes divide by it.
QSizeF pageSize(const surface::Surface &surface, int page) {
    const surface::PageGeometry &geometry = surface.page(page).geometry;
    return {std::max(1.0, geometry.width), std::max(1.0, geometry.height)};
}

} // namespace

PreviewPageView::PreviewPageView(surface::Surface &surface, QWidget *parent)
    : QAbstractScrollArea(parent), surface_(surface) {
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::StyledPanel);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

// Pixels per page unit at 100 percent zoom on the screen the view is on. Each placement's scale is
// this times its zoom, or is fitted and then turned back into a percentage by dividing by it.
double PreviewPageView::screenScale() const { return surface::scaleForDpi(viewport()->logicalDpiX()); }

// A zoom mode outside 0 to ModeCount - 1 is taken as Percentage, so the layout always finds a mode
// it can place pages for.
int PreviewPageView::mode() const {
    const int zoomMode = surface_.ZoomMode();
    return zoomMode >= 0 && zoomMode < ModeCount ? zoomMode : Percentage;
}

int PreviewPageView::pageStep() const { return mode() == TwoPages ? 2 : 1; }

// The zoom the page is really shown at. In a fitted mode the surface's own Zoom() says nothing
// about that, so it is worked out from the first placement: a scale of half screenScale() gives
// 50. In Stretch it is the horizontal scale that counts.
int PreviewPageView::effectiveZoom() const {
    if (mode() == Percentage || placements_.empty()) return surface_.Zoom();
    return static_cast<int>(std::lround(placements_.front().scaleX / screenScale() * 100.0));
}

// Lays out again and repaints the whole view. The page count is noted because pagesAdded() works
// out from it which pages have changed since.
void PreviewPageView::refresh() {
    layoutPages();
    pagesAtLastRepaint_ = surface_.PageCount();
    viewport()->update();
}

// Lays out again after the run wrote more pages, then compares the new placements with the old
// ones. If a page already placed has moved, or the view has scrolled, everything is repainted;
// otherwise just the pages that are new or were unfinished, and some of the thumbnails left blank.
void PreviewPageView::pagesAdded(bool runGoesOn) {
    const std::vector<Placement> before = placements_;
    const QPoint scrolledBefore(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const int unchangedPages = pagesAtLastRepaint_;
    layoutPages();
    pagesAtLastRepaint_ = surface_.PageCount();
    const QPoint scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // The size is compared first because the loop below indexes placements_ with the positions of
    // the old list; with fewer placements than before it must not run.
    bool moved = scrolled != scrolledBefore || before.size() > placements_.size();
    for (std::size_t i = 0; !moved && i < before.size(); ++i)
        moved = before[i].page != placements_[i].page || before[i].rect != placements_[i].rect;
    if (moved) {
        viewport()->update();
        return;
    }
    QRegion changed;
    // Thumbnails left for later are asked for again only as many as the run's share has room
    // for: repainting them blank at every page costs a run more than drawing them.
    int leftToAsk = runGoesOn ? thumbnailsLeftToAskFor() : static_cast<int>(thumbnailsLeft_.size());
    // Says whether a blank thumbnail is to be repainted now, and takes it off the number still
    // allowed.
    const auto askFor = [&](int page) {
        if (leftToAsk <= 0 || !std::ranges::count(thumbnailsLeft_, page)) return false;
        --leftToAsk;
        return true;
    };
    // With 5 pages at the last repaint and 7 now, pages 5, 6 and 7 are repainted: page 5 was the
    // last one then and may have gained content. The rectangle is widened by more on the right and
    // below, where the shadow falls.
    for (const Placement &placement : placements_)
        if (placement.page > unchangedPages - 1 || askFor(placement.page)) // the last page then was still being written
            changed += placement.rect.translated(-scrolled).toAlignedRect().adjusted(
                -ShadowOffset, -ShadowOffset, 2 * ShadowOffset, 2 * ShadowOffset);
    // Pages added out of view leave nothing here, and then no paint is asked for at all, so a long
    // run costs the view little while the reader stays on page 1.
    changed &= viewport()->rect();
    if (!changed.isEmpty()) viewport()->update(changed);
}

// Whether the time spent on thumbnails in this run, plus `drawing` for the paint under way, is
// still below the allowed part of the time since runClock_ started. Were the share 0.1, then 2
// seconds into the run they could have taken up to 200 ms.
bool PreviewPageView::withinRunShare(std::chrono::nanoseconds drawing) const {
    const auto share = static_cast<double>(runClock_.nsecsElapsed()) * RunShareForThumbnails;
    return runThumbnailTime_ + drawing < std::chrono::nanoseconds(static_cast<qint64>(share));
}

// How many blank thumbnails pagesAdded() may ask for again. Outside a run that is all of them; in
// a run it is the time still free divided by the average cost of one so far.
int PreviewPageView::thumbnailsLeftToAskFor() const {
    const int all = static_cast<int>(thumbnailsLeft_.size());
    if (!runAdding_) return all;
    if (!withinRunShare({})) return 0;
    if (runThumbnailsDrawn_ == 0) return std::min(1, all); // what one costs is not known yet
    const double room = static_cast<double>(runClock_.nsecsElapsed()) * RunShareForThumbnails -
                        static_cast<double>(runThumbnailTime_.count());
    // The average is over this run's thumbnails and cannot divide by zero, since a count of 0 has
    // returned above. With 30 ms of room and 8 ms each, 3 are asked for.
    const double each = static_cast<double>(runThumbnailTime_.count()) / runThumbnailsDrawn_;
    return std::clamp(static_cast<int>(room / each), 1, all);
}

// pagesSeen_ goes back to 0 with the pictures, so that the next layout takes whatever page count
// it finds as a start and not as a shrunken document.
void PreviewPageView::forgetRenderedPages() {
    thumbnails_.clear();
    pagesSeen_ = 0;
}

// The picture of one page, kept from an earlier paint or drawn now. A null image means it would
// have to be drawn and `mayDraw` is false; the caller then leaves the page blank and lists it in
// thumbnailsLeft_. A kept picture is returned whatever `mayDraw` says.
QImage PreviewPageView::thumbnail(const Placement &placement, bool mayDraw) {
    const qreal ratio = viewport()->devicePixelRatioF();
    // In device pixels, so that pictures stay sharp on a scaled screen: 120 by 160 at a ratio of
    // 1.5 is drawn as 180 by 240. The kept pictures are all of one size, so another size drops
    // them.
    const QSize size = (placement.rect.size() * ratio).toSize();
    if (size != thumbnailSize_) {
        thumbnails_.clear();
        thumbnailSize_ = size;
    }
    // The last page may still be written to; every page before it is finished.
    const bool finished = placement.page < surface_.PageCount();
    if (finished)
        if (const auto kept = thumbnails_.find(placement.page); kept != thumbnails_.end()) return kept->second;
    if (!mayDraw) return {};
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter is made, so that it draws in the view's logical pixels and
    // placement.scaleX fits the picture without a correction.
    picture.setDevicePixelRatio(ratio);
    picture.fill(toQColor(surface_.BackColor()));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    surface::renderPage(surface_.page(placement.page), painter, placement.scaleX);
    painter.end();
    // Two counts with different uses: runThumbnailsDrawn_ starts again with each run and gives the
    // average cost, while thumbnailsDrawn_ keeps growing and tells a paint whether it has drawn
    // one yet.
    if (runAdding_) ++runThumbnailsDrawn_;
    ++thumbnailsDrawn_;
    // An unfinished page is not kept, since the picture would go on showing it half written; it is
    // drawn afresh whenever it is painted.
    if (finished) thumbnails_[placement.page] = picture;
    return picture;
}

// Rebuilds placements_ and the scroll ranges from the surface's state and the viewport's size.
// References into placements_ do not outlive a call.
void PreviewPageView::layoutPages() {
    placements_.clear();
    const int count = surface_.PageCount();
    // Fewer pages than before: a new document has started and the kept pictures are stale.
    if (count < pagesSeen_) forgetRenderedPages();
    pagesSeen_ = count;
    const int shownMode = mode();
    // Modes that fit the view have nothing to scroll; the two that fit the width scroll down.
    const bool fits = shownMode == WholePage || shownMode == TwoPages || shownMode == Stretch;
    const bool fitsWidth = shownMode == PageWidth || shownMode == Thumbnails;
    setHorizontalScrollBarPolicy(fits || fitsWidth ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff
                                    : (fitsWidth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded));
    if (count == 0) {
        updateScrollBars({});
        return;
    }

    // Measured after the scroll bar policies are set, because a bar that is shown takes its width
    // from the viewport.
    const double viewWidth = std::max(1, viewport()->width());
    const double viewHeight = std::max(1, viewport()->height());
    const double minimumScale = screenScale() / 100.0;
    const int current = surface_.PreviewPage();
    const QSizeF size = pageSize(surface_, current);
    // Keeps a fitted scale at 1 percent zoom or more. In a view narrower than its gaps the width
    // left is negative, and the scale would be too.
    const auto fitted = [&](double scale) { return std::max(minimumScale, scale); };
    // One page at `scaleX` by `scaleY`, centred across the view and, when `centreDown`, down it.
    const auto placeOne = [&](double scaleX, double scaleY, bool centreDown) {
        const QSizeF shown(size.width() * scaleX, size.height() * scaleY);
        // A page larger than the view starts at Gap instead of at a negative position, which
        // scrolling could not reach.
        const double left = std::max<double>(Gap, (viewWidth - shown.width()) / 2);
        const double top = centreDown ? std::max<double>(Gap, (viewHeight - shown.height()) / 2) : Gap;
        placements_.push_back({current, QRectF(QPointF(left, top), shown), scaleX, scaleY});
        updateScrollBars({shown.width() + 2 * Gap, shown.height() + 2 * Gap});
    };

    switch (shownMode) {
    case Percentage: {
        const double scale = screenScale() * surface_.Zoom() / 100.0;
        placeOne(scale, scale, false);
        break;
    }
    case PageWidth: {
        const double scale = fitted((viewWidth - 2 * Gap) / size.width());
        placeOne(scale, scale, false);
        break;
    }
    case WholePage: {
        const double scale =
            fitted(std::min((viewWidth - 2 * Gap) / size.width(), (viewHeight - 2 * Gap) / size.height()));
        placeOne(scale, scale, true);
        break;
    }
    case Stretch:
        placeOne(fitted((viewWidth - 2 * Gap) / size.width()), fitted((viewHeight - 2 * Gap) / size.height()), true);
        break;
    case TwoPages: {
        // The pair is the current page and the one after it, whichever number the current page
        // has. On the last page there is no second one, and 0 stands for that below.
        const int second = current < count ? current + 1 : 0;
        const QSizeF other = second ? pageSize(surface_, second) : QSizeF(0, 0);
        const double gaps = second ? 3 * Gap : 2 * Gap;
        // Both pages get one scale, limited by their widths together and by the taller of the two,
        // so pages of different sizes keep their proportion to each other.
        const double scale = fitted(std::min((viewWidth - gaps) / (size.width() + other.width()),
                                             (viewHeight - 2 * Gap) / std::max(size.height(), other.height())));
        const double pairWidth = (size.width() + other.width()) * scale + (second ? Gap : 0);
        double left = std::max<double>(Gap, (viewWidth - pairWidth) / 2);
        for (int page : {current, second}) {
            if (!page) continue;
            const QSizeF shown = pageSize(surface_, page) * scale;
            const double top = std::max<double>(Gap, (viewHeight - shown.height()) / 2);
            placements_.push_back({page, QRectF(QPointF(left, top), shown), scale, scale});
            left += shown.width() + Gap;
        }
        updateScrollBars({});
        break;
    }
    case Thumbnails: {
        const double scale = screenScale() * ThumbnailZoom / 100.0;
        // The grid's cells take their size from page 1. With a Gap of 10, a view 800 wide and
        // cells 150 wide, (800 - 10) / 160 gives 4 columns; 10 pages then take 3 rows, and page 6
        // stands in row 1, column 1, both counted from 0.
        const QSizeF cell = pageSize(surface_, 1) * scale;
        const int columns = std::max(1, static_cast<int>((viewWidth - Gap) / (cell.width() + Gap)));
        const int rows = (count + columns - 1) / columns;
        const double gridWidth = columns * (cell.width() + Gap) + Gap;
        const double left = std::max(0.0, (viewWidth - gridWidth) / 2);
        for (int page = 1; page <= count; ++page) {
            const int row = (page - 1) / columns;
            const int column = (page - 1) % columns;
            const QPointF corner(left + Gap + column * (cell.width() + Gap), Gap + row * (cell.height() + Gap));
            placements_.push_back({page, QRectF(corner, pageSize(surface_, page) * scale), scale, scale});
        }
        updateScrollBars({gridWidth, rows * (cell.height() + Gap) + Gap});
        break;
    }
    default: break;
    }
}

// The range is what the content exceeds the view by, rounded up so that the last fraction of a
// pixel can be reached: 1000.2 in a view of 600 scrolls to 401. An empty size gives a range of 0,
// which also takes the bar back to 0.
void PreviewPageView::updateScrollBars(QSizeF content) {
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::ceil(content.width())) - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::ceil(content.height())) - view.height()));
    verticalScrollBar()->setPageStep(view.height());
}

void PreviewPageView::paintEvent(QPaintEvent *event) {
    // A run repaints only the pages it added; the rest of the view is left as it is.
    const QRegion &region = event->region();
    QPainter painter(viewport());
    for (const QRect &part : region) painter.fillRect(part, toQColor(surface_.EmptyColor()));
    const QPointF scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const int current = surface_.PreviewPage();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const bool thumbnails = mode() == Thumbnails;
    QElapsedTimer drawing;
    drawing.start();
    // During a run, thumbnails wait while they have had their share of the run's time.
    if (run().PrintingInProgress != runAdding_) {
        // The clock starts at the first paint that sees the run's state change, and the time and
        // count go back to 0 with it, so that one run's drawing is not charged to the next.
        runAdding_ = run().PrintingInProgress;
        runClock_.start();
        runThumbnailTime_ = {};
        runThumbnailsDrawn_ = 0;
    }
    const int drawnBefore = thumbnailsDrawn_;
    // Asked anew before each thumbnail, so a paint stops drawing them as soon as its time is used
    // up. In a run the time of this paint is passed in, as it is added to runThumbnailTime_ only
    // at the end.
    const auto mayDraw = [&] {
        if (runAdding_) return withinRunShare(std::chrono::nanoseconds(drawing.nsecsElapsed()));
        // At least one a paint, so that the paints that follow one another finish them however
        // long the rest of a paint takes.
        return thumbnailsDrawn_ == drawnBefore || std::chrono::milliseconds(drawing.elapsed()) < ThumbnailPaintBudget;
    };
    // A paint of part of the view leaves the thumbnails outside it as they were, left or drawn;
    // those out of view are no longer left.
    std::vector<int> left;
    for (const Placement &placement : placements_) {
        // A paint can come after the surface has started a new document and before the view is
        // laid out again; placements of pages that no longer exist are passed over.
        if (placement.page < 1 || placement.page > surface_.PageCount()) continue;
        const QRectF shown = placement.rect.translated(-scrolled);
        // Wider than the page by its border and shadow, so that a region touching just those still
        // has them redrawn.
        const QRect reach = shown.toAlignedRect().adjusted(-2, -2, ShadowOffset + 2, ShadowOffset + 2);
        if (!region.intersects(reach)) {
            if (thumbnails && reach.intersects(viewport()->rect()) &&
                std::ranges::count(thumbnailsLeft_, placement.page))
                left.push_back(placement.page);
            continue;
        }
        painter.fillRect(shown.translated(ShadowOffset, ShadowOffset), QColor(0, 0, 0, 70));
        painter.fillRect(shown, toQColor(surface_.BackColor()));
        if (thumbnails) {
            const QImage picture = thumbnail(placement, mayDraw());
            if (picture.isNull()) left.push_back(placement.page);
            else painter.drawImage(shown.topLeft(), picture);
        } else {
            painter.save();
            // Keeps content that reaches past the paper's edge from being drawn on the shadow or
            // the neighbouring page.
            painter.setClipRect(shown);
            painter.translate(shown.topLeft());
            // renderPage() takes a single scale, so Stretch adds the difference in height through
            // the painter: scales of 0.05 across and 0.06 down give a factor of 1.2.
            if (placement.scaleY != placement.scaleX) painter.scale(1.0, placement.scaleY / placement.scaleX);
            surface::renderPage(surface_.page(placement.page), painter, placement.scaleX);
            painter.restore();
        }
        if (selectionStart_.page > 0 && placement.page >= std::min(selectionStart_.page, selectionEnd_.page) &&
            placement.page <= std::max(selectionStart_.page, selectionEnd_.page)) {
            // The selection is kept as points on pages, so its lines are looked up again at each
            // paint and stay right after scrolling or zooming.
            const std::vector<TextLineBox> lines = textLines(surface_.page(placement.page));
            const auto [first, last] = selectedLines(placement.page, lines.size());
            QColor selected = palette().color(QPalette::Highlight);
            selected.setAlpha(80);
            for (std::size_t i = first; i <= last && i < lines.size(); ++i) {
                const QRectF &area = lines[i].area;
                painter.fillRect(QRectF(shown.left() + area.left() * placement.scaleX,
                                        shown.top() + area.top() * placement.scaleY, area.width() * placement.scaleX,
                                        area.height() * placement.scaleY),
                                 selected);
            }
        }
        if (placement.page == foundPage_) {
            const QRectF mark = foundInViewport();
            painter.fillRect(mark, QColor(255, 200, 0, 110));
            painter.setPen(QPen(QColor(230, 120, 0), 1.5));
            painter.drawRect(mark);
        }
        const bool marked = mode() == Thumbnails && placement.page == current;
        painter.setPen(marked ? QPen(palette().color(QPalette::Highlight), 3) : QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(shown);
    }
    thumbnailsLeft_ = std::move(left);
    if (runAdding_) {
        // The whole paint is charged to the thumbnails' share, backgrounds and borders included.
        runThumbnailTime_ += std::chrono::nanoseconds(drawing.nsecsElapsed());
        return; // the next pages added repaint the thumbnails left
    }
    // The timer lets waiting input be handled between two paints. The viewport is its context
    // object, so nothing is called once the viewport is gone.
    if (!thumbnailsLeft_.empty()) QTimer::singleShot(0, viewport(), [this] { viewport()->update(); });
}

void PreviewPageView::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    layoutPages();
}

// Placements are in content coordinates, so scrolling needs a repaint but no new layout.
void PreviewPageView::scrollContentsBy(int, int) { viewport()->update(); }

// Goes to `page`, brought into the range of existing pages; callers may pass 0 or a page past the
// end. The upper bound is at least 1, as std::clamp needs it not to be below the lower one.
// Returns whether the surface moved, and lays out again only then.
bool PreviewPageView::pageTo(int page) {
    requestedPage_ = std::clamp(page, 1, std::max(1, surface_.PageCount()));
    const bool moved = surface_.userPage(requestedPage_);
    if (moved) refresh();
    return moved;
}

// Zooms to `percent` within the surface's limits and returns whether the surface took it. If it
// did not, the mode and zoom from before the call are put back, so that a refused zoom does not
// leave a fitted page in percentage mode.
bool PreviewPageView::zoomTo(int percent) {
    const int previousMode = surface_.ZoomMode();
    const int previousZoom = surface_.Zoom();
    // Zooming a fitted page goes on from the size it is shown at, in percentage mode.
    if (mode() != Percentage) {
        // Read before the mode changes, because in percentage mode effectiveZoom() returns the
        // surface's stored zoom instead of the size shown.
        const int shown = effectiveZoom();
        surface_.setZoomMode(Percentage);
        surface_.setZoom(shown);
    }
    requestedZoom_ = std::clamp(percent, surface_.ZoomMin(), surface_.ZoomMax());
    const bool zoomed = surface_.userZoom(requestedZoom_);
    if (!zoomed) {
        surface_.setZoomMode(previousMode);
        surface_.setZoom(previousZoom);
    }
    refresh();
    return zoomed;
}

void PreviewPageView::wheelEvent(QWheelEvent *event) {
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        zoomTo(effectiveZoom() + (delta > 0 ? WheelZoomStep : -WheelZoomStep));
        event->accept();
        return;
    }
    // The wheel scrolls the page; past its top or bottom it turns to the page before or after.
    QScrollBar *bar = verticalScrollBar();
    // A positive delta turns towards the top, a negative one towards the bottom. A page that fits
    // the view can scroll neither way, so the wheel turns pages at once.
    const bool canScroll = delta > 0 ? bar->value() > bar->minimum() : bar->value() < bar->maximum();
    if (canScroll || mode() == Thumbnails) {
        wheelRemainder_ = 0;
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // Fine-grained wheels and touchpads send parts of a notch, which are added up: three deltas of
    // -40 turn one page forward. Scrolling sets the sum to 0, so movement used for scrolling does
    // not count towards turning the page.
    wheelRemainder_ += delta;
    event->accept();
    if (std::abs(wheelRemainder_) < WheelNotch) return;
    const bool forward = wheelRemainder_ < 0;
    wheelRemainder_ = 0;
    // Going back shows the bottom of the earlier page, so that reading goes on where it left off.
    // The bar stays put when there is no page to turn to.
    if (pageTo(surface_.PreviewPage() + (forward ? pageStep() : -pageStep())))
        bar->setValue(forward ? bar->minimum() : bar->maximum());
}

// Returns false for a key it has no use for, which keyPressEvent() then hands to the base class.
// pageTo() keeps the target in range, so Page Up on page 1 stays there; showCurrentPage() runs
// even then and scrolls to the top of the page.
bool PreviewPageView::pageKey(int key) {
    const int current = surface_.PreviewPage();
    switch (key) {
    case Qt::Key_PageDown: pageTo(current + pageStep()); break;
    case Qt::Key_PageUp: pageTo(current - pageStep()); break;
    case Qt::Key_Home: pageTo(1); break;
    case Qt::Key_End: pageTo(surface_.PageCount()); break;
    default: return false;
    }
    showCurrentPage();
    return true;
}

void PreviewPageView::showCurrentPage() {
    QScrollBar *bar = verticalScrollBar();
    if (mode() != Thumbnails) {
        bar->setValue(bar->minimum());
        return;
    }
    // Among thumbnails the view scrolls just far enough to show the current one with its gap, and
    // not at all when it is in view already.
    const int current = surface_.PreviewPage();
    for (const Placement &placement : placements_) {
        if (placement.page != current) continue;
        const int top = static_cast<int>(std::floor(placement.rect.top())) - Gap;
        const int bottom = static_cast<int>(std::ceil(placement.rect.bottom())) + Gap;
        if (top < bar->value()) bar->setValue(top);
        else if (bottom > bar->value() + viewport()->height()) bar->setValue(bottom - viewport()->height());
        return;
    }
}

// The found text's rectangle in viewport pixels, from its page area, the placement's scales and
// the scroll position. Empty when nothing is found or its page is not placed in the current mode.
QRectF PreviewPageView::foundInViewport() const {
    const QPointF scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());
    for (const Placement &placement : placements_) {
        if (placement.page != foundPage_ || foundPage_ == 0) continue;
        const QRectF &area = foundArea_;
        // A little room round the text, so that the mark does not cut into its letters.
        return QRectF(placement.rect.left() + area.left() * placement.scaleX,
                      placement.rect.top() + area.top() * placement.scaleY, area.width() * placement.scaleX,
                      area.height() * placement.scaleY)
            .adjusted(-2, -1, 2, 1)
            .translated(-scrolled);
    }
    return {};
}

// Marks `area`, in page units, on `page` and brings it into view; page 0 takes the mark away. The
// layout comes first, by pageTo() or refresh(), because the mark's position is worked out from the
// placements.
void PreviewPageView::showFound(int page, QRectF area) {
    foundPage_ = page;
    foundArea_ = area;
    if (page > 0 && page != surface_.PreviewPage()) pageTo(page);
    else refresh();
    const QRectF mark = foundInViewport();
    if (mark.isEmpty()) return;
    // Scrolled only when the mark is out of view, and then to a third of the way down.
    QScrollBar *down = verticalScrollBar();
    // Scrolled to 200 with the mark at 900 in a view 600 high, the bar goes to 200 + 900 - 200 =
    // 900, which puts the mark 200 below the top. The bar itself stops at the ends of its range.
    if (mark.top() < 0 || mark.bottom() > viewport()->height())
        down->setValue(down->value() + static_cast<int>(mark.top()) - viewport()->height() / 3);
    QScrollBar *across = horizontalScrollBar();
    if (mark.left() < 0 || mark.right() > viewport()->width())
        across->setValue(across->value() + static_cast<int>(mark.left()) - Gap);
    viewport()->update();
}

// The reverse of painting: turns a viewport point into a page and a point on it in page units.
// Page 0 means the point is on no page, for example in a gap.
std::pair<int, QPointF> PreviewPageView::pagePointAt(QPointF point) const {
    const QPointF at = point + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    for (const Placement &placement : placements_) {
        if (!placement.rect.contains(at) || placement.scaleX <= 0 || placement.scaleY <= 0) continue;
        const QPointF offset = at - placement.rect.topLeft();
        return {placement.page, QPointF(offset.x() / placement.scaleX, offset.y() / placement.scaleY)};
    }
    return {0, {}};
}

// The first and last selected line of `page`, both included. None has its first above its last, so
// that a loop from first to last does nothing. Callers also check against the line count, because
// `first` can lie past the last line when the selection begins below it.
std::pair<std::size_t, std::size_t> PreviewPageView::selectedLines(int page, std::size_t lineCount) const {
    constexpr std::pair<std::size_t, std::size_t> None{1, 0};
    if (selectionStart_.page == 0 || lineCount == 0) return None;
    // The spot read first begins the selection.
    TextSpot from = selectionStart_, to = selectionEnd_;
    const auto indexOf = [this](const TextSpot &spot) {
        return lineAtOrAfter(textLines(surface_.page(spot.page)), spot.point);
    };
    // A selection dragged upwards has its end before its start. Pages are compared first; lines
    // are looked up only when both spots are on one page.
    if (to.page < from.page || (to.page == from.page && indexOf(to) < indexOf(from))) std::swap(from, to);
    if (page < from.page || page > to.page) return None;
    const std::vector<TextLineBox> lines = textLines(surface_.page(page));
    const std::size_t first = page == from.page ? lineAtOrAfter(lines, from.point) : 0;
    std::size_t last = lines.size() - 1;
    if (page == to.page) {
        const std::size_t at = lineAtOrAfter(lines, to.point);
        // Ending between lines, the selection ends with the line above.
        const bool onLine = at < lines.size() && lines[at].area.top() <= to.point.y();
        if (!onLine && at == 0) return None;
        last = onLine ? at : at - 1;
    }
    return {first, last};
}

// Selects between two viewport points. Both must be on a page, else the selection is cleared.
void PreviewPageView::selectBetween(QPointF from, QPointF to) {
    const auto [fromPage, fromPoint] = pagePointAt(from);
    const auto [toPage, toPoint] = pagePointAt(to);
    if (fromPage == 0 || toPage == 0) {
        clearSelection();
        return;
    }
    selectionStart_ = {fromPage, fromPoint};
    selectionEnd_ = {toPage, toPoint};
    viewport()->update();
}

QString PreviewPageView::selectedText() const {
    if (selectionStart_.page == 0) return {};
    QStringList rows;
    const int first = std::min(selectionStart_.page, selectionEnd_.page);
    const int last = std::max(selectionStart_.page, selectionEnd_.page);
    // Also stops at the surface's last page, as the selection may name pages a newer, shorter
    // document does not have.
    for (int page = first; page <= last && page <= surface_.PageCount(); ++page) {
        const std::vector<TextLineBox> lines = textLines(surface_.page(page));
        const auto [from, to] = selectedLines(page, lines.size());
        for (std::size_t i = from; i <= to && i < lines.size(); ++i) rows << lines[i].text.trimmed();
    }
    return rows.join(QLatin1Char('\n'));
}

// Ends a drag under way as well, so that further mouse movement does not bring the selection back.
void PreviewPageView::clearSelection() {
    selectionStart_ = selectionEnd_ = {};
    selecting_ = false;
    viewport()->update();
}

// The copy menu for a viewport point, owned by the caller; null when the point is off the pages,
// or when there is neither text there nor a selection. The actions hold copies of the texts, so
// they copy what was there when the menu was made, even if the page or selection changes while it
// is open.
std::unique_ptr<QMenu> PreviewPageView::copyMenuAt(QPointF point) {
    const auto [page, twips] = pagePointAt(point);
    if (page < 1 || page > surface_.PageCount()) return nullptr;
    const CopyableText text = textAt(surface_.page(page), twips);
    const QString selection = selectedText();
    if (text.line.isEmpty() && selection.isEmpty()) return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    const auto copy = [](const QString &copied) { QGuiApplication::clipboard()->setText(copied); };
    if (!selection.isEmpty()) {
        menu->addAction(QStringLiteral("Copy selection"), this, [copy, selection] { copy(selection); });
        if (text.line.isEmpty()) return menu;
        menu->addSeparator();
    }
    menu->addAction(QStringLiteral("Copy declaration"), this, [copy, line = text.line] { copy(line); });
    QAction *name = menu->addAction(QStringLiteral("Copy name"), this, [copy, word = text.name] { copy(word); });
    name->setEnabled(!text.name.isEmpty());
    return menu;
}

void PreviewPageView::contextMenuEvent(QContextMenuEvent *event) {
    if (std::unique_ptr<QMenu> menu = copyMenuAt(viewport()->mapFrom(this, event->pos()))) {
        // exec() returns when the menu closes; `menu` owns it until then and deletes it on leaving
        // the block.
        menu->exec(event->globalPos());
        event->accept();
        return;
    }
    QAbstractScrollArea::contextMenuEvent(event);
}

void PreviewPageView::keyPressEvent(QKeyEvent *event) {
    // The key counts as handled without a selection too, and the clipboard then keeps what it has.
    if (event->matches(QKeySequence::Copy)) {
        if (const QString selection = selectedText(); !selection.isEmpty())
            QGuiApplication::clipboard()->setText(selection);
        event->accept();
        return;
    }
    if (!pageKey(event->key())) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void PreviewPageView::mouseMoveEvent(QMouseEvent *event) {
    if (selecting_ && (event->buttons() & Qt::LeftButton)) {
        // Off the pages the end stays at the last spot that was on one, so a drag across a gap
        // keeps its selection.
        if (const auto [page, point] = pagePointAt(event->position()); page > 0) {
            selectionEnd_ = {page, point};
            viewport()->update();
        }
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void PreviewPageView::mouseReleaseEvent(QMouseEvent *event) {
    if (selecting_ && event->button() == Qt::LeftButton) {
        selecting_ = false;
        // A click without a drag selects nothing, and takes a selection away.
        if (selectionStart_.page == selectionEnd_.page && selectionStart_.point == selectionEnd_.point)
            clearSelection();
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void PreviewPageView::mousePressEvent(QMouseEvent *event) {
    // Only the left button starts a selection, so a right click leaves it in place for the menu's
    // "Copy selection". A press off the pages stores page 0, which clears the selection.
    if (mode() != Thumbnails && event->button() == Qt::LeftButton) {
        const auto [page, point] = pagePointAt(event->position());
        selectionStart_ = selectionEnd_ = {page, point};
        selecting_ = page > 0;
        viewport()->update();
    }
    if (mode() == Thumbnails && event->button() == Qt::LeftButton) {
        const QPointF at = event->position() + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
        for (const Placement &placement : placements_) {
            if (!placement.rect.contains(at)) continue;
            // pageTo() lays out again and so refills placements_; `placement` and the loop's
            // iterators are invalid after it, and the loop has to be left here.
            pageTo(placement.page);
            viewport()->update();
            break;
        }
    }
    QAbstractScrollArea::mousePressEvent(event);
}

} // namespace qm::output

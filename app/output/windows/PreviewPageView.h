#pragma once
// The preview's view of a rendering surface: paints its pages with renderPage in the surface's
// ZoomMode and Zoom, scrolls, and turns the wheel with Ctrl, PageUp, PageDown, Home, End and
// clicks on thumbnails into the surface's user zoom and paging, so that its Before and After
// handlers see every change the user makes. Call refresh() when pages were added or a setting
// changed; the view reads everything else from the surface as it paints.

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QImage>
#include <QRectF>

#include <chrono>
#include <memory>
#include <utility>
#include <unordered_map>
#include <vector>

class QMenu;

namespace qm::surface {
class Surface;
}

namespace qm::output {

class PreviewPageView : public QAbstractScrollArea {
public:
    // The surface's ZoomMode numbers: the indexes of the preview's zoom-mode list.
    enum Mode : int { Percentage = 0, Thumbnails = 1, TwoPages = 2, WholePage = 3, PageWidth = 4, Stretch = 5 };
    static constexpr int ModeCount = 6;
    static constexpr int ThumbnailZoom = 15; // percent
    static constexpr int WheelZoomStep = 10; // percent per wheel notch with Ctrl
    static constexpr int Gap = 12;           // pixels round and between pages

    explicit PreviewPageView(surface::Surface &surface, QWidget *parent = nullptr);

    surface::Surface &surface() { return surface_; }
    // Lays the pages out again and repaints.
    void refresh();
    // Lays the pages out again after a run added pages, and repaints only what may have changed
    // since: the pages that were not finished or not there at the last call. Pages that a run
    // has finished never change, so a run in any mode repaints little. When the run has ended,
    // every thumbnail left is asked for as well.
    void pagesAdded(bool runGoesOn = true);
    // Drops the pictures of pages kept for the thumbnails: call it when a new document starts.
    void forgetRenderedPages();

    // A paint draws pages not drawn before for at most this long; the thumbnails left over are
    // drawn by the next paint, which it asks for. While a document is written, drawing
    // thumbnails takes at most a twentieth of the run's time; the rest are drawn when it ends.
    static constexpr std::chrono::milliseconds ThumbnailPaintBudget{15};
    static constexpr double RunShareForThumbnails = 0.05;
    // True while the last paint left thumbnails for a later one.
    bool thumbnailsPending() const { return !thumbnailsLeft_.empty(); }

    // The value a user change asks for, while the surface's Before handler runs.
    int requestedZoom() const { return requestedZoom_; }
    int requestedPage() const { return requestedPage_; }
    // The zoom in percent at which the current mode shows the page (its width, for Stretch).
    int effectiveZoom() const;

    struct Placement {
        int page = 0; // 1-based
        QRectF rect;  // in content pixels
        double scaleX = 0;
        double scaleY = 0; // pixels per twip; differs from scaleX only in Stretch
    };
    // Where the pages shown lie, in content pixels (the viewport's origin scrolled to 0, 0).
    const std::vector<Placement> &placements() const { return placements_; }

    // User paging and zoom, as the keys and the wheel do them.
    bool pageTo(int page);
    bool zoomTo(int percent);
    // PageUp, PageDown, Home and End as the user pages with them; false for any other key.
    bool pageKey(int key);
    // Scrolls so that the surface's PreviewPage is in view: its thumbnail, or the top of the page.
    void showCurrentPage();
    // Marks `area` (twips) of page `page` as what a find found, pages to it as the user would and
    // scrolls the mark into view. Page 0 takes the mark away.
    void showFound(int page, QRectF area);
    int foundPage() const { return foundPage_; }
    // Where the mark lies in the viewport, in pixels; empty when it is not shown.
    QRectF foundInViewport() const;
    // The page under `point` of the viewport and the point on it in twips; page 0 off any page.
    std::pair<int, QPointF> pagePointAt(QPointF point) const;
    // Text selected with the mouse: a drag with the left button over the pages selects the lines
    // from where it began to where it ended; Ctrl+C and the right-click menu copy them, a line a
    // row. selectBetween does what such a drag from `from` to `to` (viewport points) does.
    void selectBetween(QPointF from, QPointF to);
    QString selectedText() const;
    void clearSelection();

    // The menu a right click at `point` of the viewport shows (empty off any text), not yet shown.
    std::unique_ptr<QMenu> copyMenuAt(QPointF point);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // "Copy declaration" and "Copy name" for the line of text under the pointer.
    void contextMenuEvent(QContextMenuEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    double screenScale() const; // pixels per twip at 100 %
    int mode() const;
    int pageStep() const; // pages one paging key moves
    void layoutPages();
    void updateScrollBars(QSizeF content);
    // The page drawn at `placement`'s size, from the kept pictures or drawn now; a null image
    // when it is not kept and `mayDraw` is false.
    QImage thumbnail(const Placement &placement, bool mayDraw);
    // While a document is written: whether thumbnails drawn so far and `drawing` more stay
    // within the run's share.
    bool withinRunShare(std::chrono::nanoseconds drawing) const;
    // How many of the thumbnails left the next paint may draw, judged by what paints cost a
    // thumbnail drawn so far in the run.
    int thumbnailsLeftToAskFor() const;

    surface::Surface &surface_;
    std::vector<Placement> placements_;
    int requestedZoom_ = 0;
    int requestedPage_ = 0;
    int wheelRemainder_ = 0; // eighths of a degree not yet turned into a page
    // Pictures of finished pages at the thumbnail size; the page being written is never kept.
    std::unordered_map<int, QImage> thumbnails_;
    QSize thumbnailSize_;
    int pagesSeen_ = 0;
    int pagesAtLastRepaint_ = 0;
    // While a document is written (as the last paint saw it): its clock, the time spent on
    // thumbnails in it, and the pages whose thumbnails were left for later.
    bool runAdding_ = false;
    QElapsedTimer runClock_;
    std::chrono::nanoseconds runThumbnailTime_{};
    int runThumbnailsDrawn_ = 0;
    int thumbnailsDrawn_ = 0; // ever, to tell whether a paint has drawn one
    std::vector<int> thumbnailsLeft_;
    struct TextSpot {
        int page = 0;  // 0: none
        QPointF point; // twips
    };
    // The selected lines of page `page`, as indexes [first, last] into textLines; first > last
    // when the page holds none of the selection.
    std::pair<std::size_t, std::size_t> selectedLines(int page, std::size_t lineCount) const;
    TextSpot selectionStart_, selectionEnd_;
    bool selecting_ = false;
    int foundPage_ = 0;
    QRectF foundArea_; // twips
};

} // namespace qm::output

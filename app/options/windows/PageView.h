#pragma once
// Shows page 1 of a rendering surface, scaled to fit the widget within the surface's zoom range
// (ZoomMin to ZoomMax percent of actual size), centred on the surface's EmptyColor.
// showEnlarged shows the same page in a window of its own, as large as the screen allows.

#include <QFrame>

namespace qm::surface {
class Surface;
}

namespace qm::options::windows {

class PageView : public QFrame {
    Q_OBJECT

public:
    explicit PageView(surface::Surface &surface, QWidget *parent = nullptr);

    // The zoom the page is drawn at, in percent of its actual size.
    int zoomPercent() const;

signals:
    // A left click on the view: the user asks to see the page larger.
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    surface::Surface &surface_;
};

// Shows page 1 of `surface` in a modal window most of the screen high, over `owner`; a click or
// Esc closes it.
void showEnlarged(surface::Surface &surface, QWidget *owner);

} // namespace qm::options::windows

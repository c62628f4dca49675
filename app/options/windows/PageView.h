#pragma once
// Shows page 1 of a rendering surface, scaled to fit the widget within the surface's zoom range
// (ZoomMin to ZoomMax percent of actual size), centred on the surface's EmptyColor.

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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    surface::Surface &surface_;
};

} // namespace qm::options::windows

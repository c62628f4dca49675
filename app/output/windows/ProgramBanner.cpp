#include "output/windows/ProgramBanner.h"

#include "windowkit/Pictures.h"

#include <QPainter>

namespace qm::output {

ProgramBanner::ProgramBanner(QWidget *parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ProgramBanner::sizeHint() const { return ui::pictures::banner().size(); }

// The banner the main window, splash and about box show.
void ProgramBanner::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QPixmap picture = ui::pictures::banner();
    painter.drawPixmap((width() - picture.width()) / 2, (height() - picture.height()) / 2, picture);
}

} // namespace qm::output

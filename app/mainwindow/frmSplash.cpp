/*
 * Builds a frameless window of fixed size that stays on top and paints its own background and
 * border. The constructor creates the label, headings and links, then calls Form_Load, which fills
 * in the notice, centres the window and shows it, so creating the object is enough to bring it up.
 * Sizes are given in twips and converted for this widget.
 */
#include "mainwindow/frmSplash.h"

#include "mainwindow/InfoWindowParts.h"
#include "mainwindow/MakerAddresses.h"
#include "windowkit/Pictures.h"
#include "windowkit/WindowUtilities.h"

#include "qm/Twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

namespace qm::ui {

frmSplash::frmSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    setFixedSize(twipsX(*this, FormWidth), twipsY(*this, FormHeight));
    setWindowIcon(programIcon());

    lblNotice_ = new QLabel(this);
    lblNotice_->setObjectName(QStringLiteral("lblNotice"));
    lblNotice_->setWordWrap(true);
    lblNotice_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblNotice_->setGeometry(twipsRect(*this, 200, 900, FormWidth - 400, 1500));

    addHeading(*this, QStringLiteral("Internet"), DarkRed, 2600);
    addLink(*this, QString::fromLatin1(MakerWebAddress), QString::fromLatin1(MakerWebAddress), 2880);
    addHeading(*this, QStringLiteral("Email"), DarkRed, 3400);
    addLink(*this, QString::fromLatin1(MakerMailAddress),
            QStringLiteral("mailto:") + QString::fromLatin1(MakerMailAddress), 3680);
    // Stays last: Form_Load writes to lblNotice_ and shows the finished window.
    Form_Load();
}

void frmSplash::Form_Load() {
    placeBanner(*this);
    lblNotice_->setText(QString::fromLatin1(Notice));
    // With the screen's centre at (960, 540) and the window's own at (116, 149), the corner goes
    // to (844, 391). Without a primary screen the window is not moved.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    BringToForeground(this);
}

void frmSplash::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, pictures::formBackground(size()));
    // The fixed border a tool window would have.
    painter.setPen(QColor(0x7a, 0x8a, 0xa0));
    // A one-pixel pen draws the right and bottom edges just outside the rectangle, so it is shrunk
    // by one.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace qm::ui

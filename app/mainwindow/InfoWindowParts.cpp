/*
 * Builds child labels for a window and positions them straight away from its current width, with
 * vertical offsets converted from twips. Nothing here follows a later resize, so the window needs
 * its final width first. The parts are children of the window, which deletes them.
 */
#include "mainwindow/InfoWindowParts.h"

#include "common/AppInfo.h"
#include "common/UserMessage.h"
#include "windowkit/Pictures.h"

#include "qm/Twips.h"
#include "qm/linklabel/Pennacor.h"

#include <QFont>
#include <QLabel>

namespace qm::ui {

namespace {

QFont designFont(const char *family, double points, bool bold = false) {
    QFont font(QString::fromLatin1(family));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

void centre(QWidget &window, QWidget &part, int topTwips) {
    // The part must take its final size before its width is used: in a window 400 wide, a part 100
    // wide lands at x = 150.
    part.adjustSize();
    part.move((window.width() - part.width()) / 2, twipsY(window, topTwips));
}

} // namespace

QLabel *placeBanner(QWidget &window) {
    auto *banner = new QLabel(&window);
    banner->setObjectName(QStringLiteral("imgBanner"));
    banner->setPixmap(pictures::banner());
    banner->setFixedSize(banner->pixmap().size());
    banner->move((window.width() - banner->width()) / 2, twipsY(window, 150));
    return banner;
}

QLabel *addHeading(QWidget &window, const QString &text, const QColor &color, int topTwips) {
    auto *label = new QLabel(text, &window);
    label->setFont(designFont("Tahoma", 8.25, true));
    // Works on a copy of the label's palette, so the roles other than the text colour stay as they
    // were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    centre(window, *label, topTwips);
    return label;
}

QWidget *addLink(QWidget &window, const QString &caption, const QString &address, int topTwips) {
    auto *link = new linklabel::Pennacor(&window);
    link->setBackStyle(linklabel::Pennacor::BackStyles::Transparent);
    link->setCaption(caption);
    link->setUrl(address);
    link->setFont(designFont("Tahoma", 8.25));
    link->setForeColor(linklabel::fromQColor(DarkBlue));
    link->resize(link->sizeHint());
    link->move((window.width() - link->width()) / 2, twipsY(window, topTwips));
    // The window follows the link itself, so that it can tell the user when the desktop has
    // nothing to open the address with: HyperJump's result says so, and nothing else would.
    QObject::connect(
        link, qOverload<bool &>(&linklabel::Pennacor::HyperJump), link,
        [link](bool &cancel) {
            // The direct connection runs this during the emission, so the emitter can read the
            // changed flag as soon as the signal returns. A queued call could not hand the
            // reference back.
            cancel = true;
            const int result = link->HyperJump(link->url());
            // Results from 1 to 32 count as failure: 2 brings up the message, while 0 and 33 stay
            // quiet.
            if (result != 0 && result <= 32)
                showMessage("No program on this computer could open " + link->url().toStdString() + ".",
                            MessageIcon::Information, AppTitle());
        },
        Qt::DirectConnection);
    return link;
}

} // namespace qm::ui

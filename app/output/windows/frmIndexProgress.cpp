/*
 * Shows the state of an index progress model in a small window. The model calls showModel through
 * its changed callback; that goes through the throttled lines_ to showLines, which copies the
 * texts and the bar and then shows or hides the window. The Cancel button only passes the click to
 * the model, so the window disappears when the model turns invisible.
 */
#include "output/windows/frmIndexProgress.h"

#include "output/ProgressWindow.h"
#include "output/windows/ProgramBanner.h"
#include "output/windows/frmProgress.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm::output {

frmIndexProgress::frmIndexProgress(IndexProgressWindow &model, QWidget *owner)
    // A tool window with a title but no close box: only Cancel ends it.
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), model_(model) {
    setObjectName(QStringLiteral("frmIndexProgress"));
    setWindowTitle(QStringLiteral("Index"));
    setFixedSize(320, 170);

    lblMessage = new QLabel(this);
    lblMessage->setAlignment(Qt::AlignCenter);
    lblWord = new QLabel(this);
    lblWord->setAlignment(Qt::AlignCenter);
    // Plain text keeps a word with angle brackets in it from being read as markup.
    lblWord->setTextFormat(Qt::PlainText);
    lblWord->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    pbrIndex = new QProgressBar(this);
    pbrIndex->setTextVisible(false);
    pbrIndex->setFixedHeight(16);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new ProgramBanner(this), 0, Qt::AlignHCenter);
    layout->addWidget(lblMessage);
    layout->addWidget(lblWord);
    layout->addWidget(pbrIndex);
    layout->addWidget(cmdCancel, 0, Qt::AlignHCenter);

    connect(cmdCancel, &QPushButton::clicked, this, [this] { model_.cmdCancel_Click(); });
    model_.changed = [this] { showModel(); };
    showModel();
}

// The callback captures this window, so it has to go before the model can call it again.
frmIndexProgress::~frmIndexProgress() { model_.changed = nullptr; }

void frmIndexProgress::showModel() {
    if (model_.visible == isVisible()) lines_.request();
    else lines_.now();
}

void frmIndexProgress::showLines() {
    lblMessage->setText(QString::fromStdString(model_.message));
    lblWord->setText(QString::fromStdString(model_.wordLine));
    showBar(model_.bar, *pbrIndex);
    if (model_.visible && !isVisible()) {
        if (QWidget *owner = parentWidget()) {
            // The owner's frame and move() are both in screen coordinates here, since a tool
            // window is a top-level window even with a parent.
            const QRect area = owner->window()->frameGeometry();
            move(area.center() - QPoint(width() / 2, height() / 2));
        }
        show();
        raise();
    } else if (!model_.visible && isVisible()) {
        hide();
    }
}

} // namespace qm::output

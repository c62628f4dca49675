/*
 * Lays out the index panel and copies the model's message, word line and bar into it. The model's
 * changed callback runs showModel, which sends showLines through the throttle or, when the panel
 * must appear or go, calls it at once.
 */
#include "output/windows/frmIndexProgress.h"

#include "output/ProgressWindow.h"
#include "output/windows/frmProgress.h"

#include <QLabel>
#include <QProgressBar>
#include <QSizePolicy>
#include <QVBoxLayout>

namespace qm::output {

frmIndexProgress::frmIndexProgress(IndexProgressWindow &model, QWidget *progress) : QFrame(progress), model_(model) {
    setObjectName(QStringLiteral("frmIndexProgress"));
    setAccessibleName(QStringLiteral("Index"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);

    lblMessage = new QLabel(this);
    lblMessage->setAlignment(Qt::AlignCenter);
    lblWord = new QLabel(this);
    lblWord->setAlignment(Qt::AlignCenter);
    lblWord->setTextFormat(Qt::PlainText);
    // Ignoring the text's width keeps a long word from widening the window.
    lblWord->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    pbrIndex = new QProgressBar(this);
    pbrIndex->setTextVisible(false);
    pbrIndex->setFixedHeight(16);
    pbrIndex->setAccessibleName(QStringLiteral("Index progress"));
    // The bar keeps its row while hidden: the progress window grows by the panel's height once,
    // as the panel appears, and the bar that starts after it must find its room there.
    QSizePolicy keepsRow = pbrIndex->sizePolicy();
    keepsRow.setRetainSizeWhenHidden(true);
    pbrIndex->setSizePolicy(keepsRow);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 6);
    layout->setSpacing(2);
    layout->addWidget(lblMessage);
    layout->addWidget(lblWord);
    layout->addWidget(pbrIndex);

    model_.changed = [this] { showModel(); };
    hide();
    showModel();
}

// The callback captures this panel and must not outlive it.
frmIndexProgress::~frmIndexProgress() { model_.changed = nullptr; }

void frmIndexProgress::showModel() {
    // isHidden() tells the panel's own state, whatever its parent's: isVisible() would be false
    // under a hidden progress window and force an immediate update at each change.
    if (model_.visible == !isHidden()) lines_.request();
    else lines_.now();
}

void frmIndexProgress::showLines() {
    lblMessage->setText(QString::fromStdString(model_.message));
    lblWord->setText(QString::fromStdString(model_.wordLine));
    showBar(model_.bar, *pbrIndex);
    setVisible(model_.visible);
}

} // namespace qm::output

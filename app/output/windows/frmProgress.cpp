#include "output/windows/frmProgress.h"

#include "output/ProgressWindow.h"
#include "output/windows/ProgramBanner.h"

#include "windowkit/WindowUtilities.h"

#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace qm::output {

namespace {

constexpr int Width = 440, Height = 230;

QLabel *caption(const char *text, QWidget *parent) {
    auto *label = new QLabel(QString::fromLatin1(text), parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// A value line that shows as much of a long name as fits instead of widening the window.
QLabel *valueLine(QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QProgressBar *bar(QWidget *parent) {
    auto *widget = new QProgressBar(parent);
    widget->setTextVisible(false);
    widget->setFixedHeight(16);
    widget->hide();
    return widget;
}

} // namespace

void showBar(const ProgressBar &bar, QProgressBar &widget) {
    widget.setRange(bar.minimum, std::max(bar.minimum, bar.maximum));
    widget.setValue(bar.value);
    widget.setVisible(bar.visible);
}

frmProgress::frmProgress(ProgressWindow &model, QWidget *parent, QWidget *centredOver)
    : QFrame(parent), model_(model), centredOver_(centredOver) {
    setObjectName(QStringLiteral("frmProgress"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    setAutoFillBackground(true);
    setFixedSize(Width, Height);

    lblComponent = valueLine(this);
    lblClass = valueLine(this);
    lblMember = valueLine(this);
    lblProgressPage = valueLine(this);
    pbrClass = bar(this);
    pbrMember = bar(this);
    cmdAbort = new QPushButton(QStringLiteral("Cancel"), this);
    cmdAbort->setObjectName(QStringLiteral("cmdAbort"));

    auto *lines = new QGridLayout;
    lines->setColumnStretch(1, 1);
    lines->addWidget(caption("Component", this), 0, 0);
    lines->addWidget(lblComponent, 0, 1);
    lines->addWidget(caption("Class", this), 1, 0);
    lines->addWidget(lblClass, 1, 1);
    lines->addWidget(pbrClass, 2, 1);
    lines->addWidget(caption("Member", this), 3, 0);
    lines->addWidget(lblMember, 3, 1);
    lines->addWidget(pbrMember, 4, 1);
    lines->addWidget(caption("Page", this), 5, 0);
    lines->addWidget(lblProgressPage, 5, 1);
    // The bars keep their rows while hidden, so the lines do not jump as they come and go.
    lines->setRowMinimumHeight(2, 16);
    lines->setRowMinimumHeight(4, 16);

    layout_ = new QVBoxLayout(this);
    layout_->addWidget(new ProgramBanner(this), 0, Qt::AlignHCenter);
    layout_->addLayout(lines);
    layout_->addStretch();
    layout_->addWidget(cmdAbort, 0, Qt::AlignHCenter);

    connect(cmdAbort, &QPushButton::clicked, this, [this] { model_.cmdAbort_Click(); });
    model_.changed = [this] { showModel(); };
    hide();
    showModel();
}

frmProgress::~frmProgress() { model_.changed = nullptr; }

void frmProgress::showModel() {
    // A progress bar repaints itself at once on every new value; thousands of members a second
    // would cost the run far more than its own work.
    if (model_.visible == !isHidden()) lines_.request();
    else lines_.now();
}

void frmProgress::showLines() {
    lblComponent->setText(QString::fromStdString(model_.lines[ProgressWindow::LevelComponent]));
    lblClass->setText(QString::fromStdString(model_.lines[ProgressWindow::LevelClass]));
    lblMember->setText(QString::fromStdString(model_.lines[ProgressWindow::LevelMember]));
    lblProgressPage->setText(QString::fromStdString(model_.pageText));
    showBar(model_.bars[1], *pbrClass);
    showBar(model_.bars[2], *pbrMember);
    if (model_.visible && isHidden()) {
        // A print run leaves the preview window hidden: the progress, with its Cancel, is then a
        // window of its own instead of a part of a window nobody sees.
        const bool ownWindow = parentWidget() && !parentWidget()->isVisible();
        if (ownWindow != isWindow()) {
            setWindowFlags(ownWindow ? Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint : Qt::Widget);
            if (ownWindow) ui::ShowCaption(*this);
        }
        centre();
        show();
        raise();
        // Painted now: the run may clear the previous document next, for a moment without letting
        // the window paint, which would leave the previous run's lines on show.
        repaint();
    } else if (!model_.visible && !isHidden()) {
        hide();
    }
}

void frmProgress::addPanel(QWidget *panel) {
    panels_.append(panel);
    // Before the stretch, so that Cancel stays at the bottom.
    layout_->insertWidget(layout_->count() - 2, panel);
    panel->installEventFilter(this);
    fitPanels();
}

bool frmProgress::eventFilter(QObject *watched, QEvent *event) {
    if ((event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) &&
        panels_.contains(static_cast<QWidget *>(watched)))
        fitPanels();
    return QFrame::eventFilter(watched, event);
}

void frmProgress::fitPanels() {
    int extra = 0;
    for (const QWidget *panel : std::as_const(panels_))
        if (!panel->isHidden()) extra += panel->sizeHint().height() + layout_->spacing();
    if (height() == Height + extra) return;
    setFixedSize(Width, Height + extra);
    centre();
}

void frmProgress::centre() {
    if (isWindow()) {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
        return;
    }
    if (!centredOver_) return;
    const QRect over = centredOver_->geometry();
    move(over.left() + (over.width() - width()) / 2, over.top() + (over.height() - height()) / 2);
}

} // namespace qm::output

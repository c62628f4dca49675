/*
 * Runs the preview window: the page view, the strip of zoom, paging and print controls, the find
 * bar and the progress panels. Changes in the model arrive through its changed callback, go to
 * showModel and from there, throttled during a run, to showControls. The user's clicks and keys
 * act on the surface, after which the view is refreshed; the surface calls back for zoom, paging,
 * errors, the print dialog and the printer. While printing, chosenPrinter_ and chosenOutputFile_
 * carry the answer from runPrintDialog to makePrinter.
 */
#include "output/windows/frmPreview.h"

#include "common/ProcedureTrace.h"
#include "common/TextHelpers.h"
#include "common/UserMessage.h"
#include "options/OptionModel.h"
#include "output/PreviewWindow.h"
#include "output/PrinterSetup.h"
#include "output/RunState.h"
#include "output/windows/PreviewPageView.h"
#include "output/windows/frmIndexProgress.h"
#include "output/windows/frmProgress.h"
#include "windowkit/WindowUtilities.h"

#include "qm/surface/Surface.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

namespace qm::output {

namespace {

constexpr const char *Module = "frmPreview";
// At 96 pixels an inch a pixel is 1440 / 96 = 15 twips, and 360 / 15 = 24.
constexpr int StripHeight = 24; // 360 twips

// Error codes of the surface's Error event that the window acts on.
enum : int {
    // A code without a case of its own in Vp_Error is shown as unexpected.
    PrinterNotAvailable = 3,
    PrinterNotResponding = 4,
    UserAbortedPrint = 5,
    PrintPreviewAlreadyOpen = 6,
    DeviceLacksFacility = 7,
    RenderingNotSupported = 8,
    DiskAccessRefused = 9,
};

// A small printer, for the picture-only print button.
QIcon printerIcon() {
    QPixmap picture(20, 20);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(60, 60, 60), 1));
    painter.setBrush(Qt::white);
    // Half-pixel corners put the one-pixel outline on whole pixels, which keeps it sharp under
    // antialiasing.
    painter.drawRect(QRectF(5.5, 1.5, 9, 6)); // paper going in
    painter.setBrush(QColor(150, 150, 160));
    painter.drawRoundedRect(QRectF(1.5, 7.5, 17, 7), 1.5, 1.5); // body
    painter.setBrush(Qt::white);
    // Drawn after the body, whose lower edge at 14.5 it covers from 12.5 down.
    painter.drawRect(QRectF(5.5, 12.5, 9, 6)); // page coming out
    painter.setPen(QColor(40, 160, 40));
    painter.drawPoint(QPointF(16, 10));
    return QIcon(picture);
}

// The buttons show a picture only, so the tip also serves as the name that screen readers speak.
QToolButton *pageButton(QStyle::StandardPixmap picture, const char *tip, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setIcon(parent->style()->standardIcon(picture));
    button->setToolTip(QString::fromLatin1(tip));
    button->setAccessibleName(QString::fromLatin1(tip));
    button->setAutoRaise(true);
    return button;
}

} // namespace

// The window has no parent widget; `owner` is kept for stacking and for afterClosing. The progress
// window comes before the index panel, which is placed inside it. The model's callbacks are
// installed after the widgets they touch, and the closing showModel() takes over whatever the
// model already holds.
frmPreview::frmPreview(PreviewWindow &model, QWidget *owner)
    : QWidget(nullptr, Qt::Window), model_(model), owner_(owner) {
    setObjectName(QString::fromLatin1(Module));
    surfaceView = new PreviewPageView(model_.surface(), this);
    // Hidden while the print dialog is open, it keeps its place, so the strip stays at the bottom.
    QSizePolicy keepsPlace = surfaceView->sizePolicy();
    keepsPlace.setRetainSizeWhenHidden(true);
    surfaceView->setSizePolicy(keepsPlace);
    buildStrip();
    buildFindBar();
    installKeys();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 4);
    layout->setSpacing(4);
    layout->addWidget(surfaceView, 1);
    layout->addWidget(findBar);
    layout->addWidget(buttonBar);

    progressWindow = new frmProgress(model_.progress, this, surfaceView);
    indexProgressWindow = new frmIndexProgress(model_.indexProgress, progressWindow);
    progressWindow->addPanel(indexProgressWindow);

    runTraced(Module, "Form_Load", [&](ProcedureTrace &trace) {
        trace.Stage("Place window");
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            // move() places the frame, so the title bar stays on the screen; the size is the client's.
            resize(area.width() * 9 / 10, area.height() * 9 / 10);
            move(area.left() + 10, area.top() + 10);
        }
        ui::ShowCaption(*this);
        // The main window has the same caption: the task bar and Alt+Tab tell them apart by this.
        setWindowTitle(windowTitle() + QStringLiteral(" - Preview"));
        trace.Stage("Load settings");
        loadSettings();
    });
    installSurfaceEvents();

    model_.changed = [this] { showModel(); };
    model_.bringToForeground = [this] {
        // A hidden preview is left hidden: showing it is showModel's business.
        if (!isVisible()) return;
        raise();
        activateWindow();
    };
    showModel();
}

// The callbacks capture this window; one left set would call into a destroyed object.
frmPreview::~frmPreview() {
    model_.changed = nullptr;
    model_.bringToForeground = nullptr;
    surface::Surface &surface = model_.surface();
    surface.setPrintDialogHook({});
    surface.setPrinterFactory({});
    surface.setErrorHandler({});
    surface.setBeforeUserZoomHandler({});
    surface.setAfterUserZoomHandler({});
    surface.setBeforeUserPageHandler({});
    surface.setAfterUserPageHandler({});
}

void frmPreview::buildStrip() {
    buttonBar = new QWidget(this);
    buttonBar->setFixedHeight(StripHeight + 6);
    cmbZoomMode = new QComboBox(buttonBar);
    cmbZoomMode->setObjectName(QStringLiteral("cmbZoomMode"));
    cmbZoomMode->setAccessibleName(QStringLiteral("Zoom mode"));
    // An entry's index is used as the surface's ZoomMode number, so the order of the names
    // matters.
    for (const char *name : ZoomModeNames) cmbZoomMode->addItem(QString::fromLatin1(name));
    cmbZoom = new QComboBox(buttonBar);
    cmbZoom->setObjectName(QStringLiteral("cmbZoom"));
    cmbZoom->setAccessibleName(QStringLiteral("Zoom"));
    // Sixteen entries, from 100% down to 25% in steps of 5.
    for (int zoom = 100; zoom >= 25; zoom -= 5) cmbZoom->addItem(QString::number(zoom) + QLatin1Char('%'));

    // The order must match FirstPage, PreviousPage, NextPage and LastPage: a button's index is
    // what cmdPage_Click receives.
    cmdPage = {pageButton(QStyle::SP_MediaSkipBackward, "First page", buttonBar),
               pageButton(QStyle::SP_MediaSeekBackward, "Previous page", buttonBar),
               pageButton(QStyle::SP_MediaSeekForward, "Next page", buttonBar),
               pageButton(QStyle::SP_MediaSkipForward, "Last page", buttonBar)};
    lblPage = new QLabel(buttonBar);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    lblPage->setAccessibleName(QStringLiteral("Page"));
    lblPage->setAlignment(Qt::AlignCenter);
    lblPage->setMinimumWidth(40);
    QFont small(QStringLiteral("Small Fonts"));
    small.setPointSizeF(6.75);
    lblPage->setFont(small);
    cmdPrint = new QToolButton(buttonBar);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint->setIcon(printerIcon());
    cmdPrint->setToolTip(QStringLiteral("Print (Ctrl+P)"));
    cmdPrint->setAccessibleName(QStringLiteral("Print"));
    cmdClose = new QPushButton(QString::fromLatin1(PreviewWindow::CloseCaption), buttonBar);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto *strip = new QHBoxLayout(buttonBar);
    strip->setContentsMargins(0, 0, 30, 0);
    strip->addWidget(cmbZoomMode);
    strip->addWidget(cmbZoom);
    strip->addSpacing(8);
    strip->addWidget(cmdPage[FirstPage]);
    strip->addWidget(cmdPage[PreviousPage]);
    strip->addWidget(lblPage);
    strip->addWidget(cmdPage[NextPage]);
    strip->addWidget(cmdPage[LastPage]);
    strip->addSpacing(8);
    strip->addWidget(cmdPrint);
    strip->addStretch();
    strip->addWidget(cmdClose);

    // activated comes only from the user's choice, so the code may set either list without running
    // these handlers.
    connect(cmbZoom, &QComboBox::activated, this, [this] { cmbZoom_Click(); });
    connect(cmbZoomMode, &QComboBox::activated, this, [this] { cmbZoomMode_Click(); });
    for (int index = 0; index < 4; ++index)
        connect(cmdPage[static_cast<std::size_t>(index)], &QToolButton::clicked, this,
                [this, index] { cmdPage_Click(index); });
    connect(cmdPrint, &QToolButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
}

void frmPreview::buildFindBar() {
    findBar = new QWidget(this);
    findBar->setObjectName(QStringLiteral("findBar"));
    auto *label = new QLabel(QStringLiteral("Find:"), findBar);
    txtFind = new QLineEdit(findBar);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    txtFind->setAccessibleName(QStringLiteral("Find in the document"));
    txtFind->setPlaceholderText(QStringLiteral("Text to find (Enter, F3: next; Shift+F3: previous)"));
    txtFind->setClearButtonEnabled(true);
    label->setBuddy(txtFind);
    const auto button = [this](const char *caption, const char *tip) {
        auto *made = new QToolButton(findBar);
        made->setText(QString::fromLatin1(caption));
        made->setToolTip(QString::fromLatin1(tip));
        made->setAccessibleName(QString::fromLatin1(tip));
        return made;
    };
    cmdFindPrevious = button("Previous", "Find previous");
    cmdFindNext = button("Next", "Find next");
    lblFindCount = new QLabel(findBar);
    lblFindCount->setObjectName(QStringLiteral("lblFindCount"));
    lblFindCount->setMinimumWidth(90);
    QToolButton *cmdFindClose = button("Close", "Close the find bar");
    cmdFindClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    cmdFindClose->setToolButtonStyle(Qt::ToolButtonIconOnly);
    cmdFindClose->setAutoRaise(true);

    auto *bar = new QHBoxLayout(findBar);
    bar->setContentsMargins(0, 0, 30, 0);
    bar->addWidget(label);
    bar->addWidget(txtFind, 1);
    bar->addWidget(cmdFindPrevious);
    bar->addWidget(cmdFindNext);
    bar->addWidget(lblFindCount);
    bar->addWidget(cmdFindClose);
    findBar->hide();

    connect(cmdFindNext, &QToolButton::clicked, this, [this] { findNext(true); });
    connect(cmdFindPrevious, &QToolButton::clicked, this, [this] { findNext(false); });
    connect(cmdFindClose, &QToolButton::clicked, this, [this] { hideFindBar(); });
    // A changed text is searched afresh at the next Enter; until then no count stands for it.
    connect(txtFind, &QLineEdit::textEdited, this, [this] { lblFindCount->clear(); });
    // The filter sees Enter before the field does, which lets Shift+Enter search backwards.
    txtFind->installEventFilter(this);
}

void frmPreview::installKeys() {
    // A shortcut works while any widget of this window has the focus. In the find field, typed
    // characters such as + and - go to the text first and do not zoom.
    const auto key = [this](const QKeySequence &sequence, auto action) {
        auto *shortcut = new QShortcut(sequence, this);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    // The paging keys page wherever the focus is in the window, as the wheel does.
    for (const int paging : {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End})
        key(QKeySequence(paging), [this, paging] { surfaceView->pageKey(paging); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { surfaceView->pageKey(Qt::Key_Home); });
    key(QKeySequence(Qt::CTRL | Qt::Key_End), [this] { surfaceView->pageKey(Qt::Key_End); });
    // Steps from the zoom actually shown, whatever the mode: a page fitted at 63% asks for 73% or
    // 53%. The lists are then set from what the surface took.
    const auto zoomBy = [this](int step) {
        surfaceView->zoomTo(surfaceView->effectiveZoom() + step);
        synchroniseZoomMode();
        selectZoomEntry(model_.surface().Zoom());
    };
    for (const QKeySequence &in : {QKeySequence(Qt::Key_Plus), QKeySequence(QKeySequence::ZoomIn)})
        key(in, [zoomBy] { zoomBy(PreviewPageView::WheelZoomStep); });
    for (const QKeySequence &out : {QKeySequence(Qt::Key_Minus), QKeySequence(QKeySequence::ZoomOut)})
        key(out, [zoomBy] { zoomBy(-PreviewPageView::WheelZoomStep); });
    key(QKeySequence::Find, [this] { showFindBar(); });
    key(QKeySequence(Qt::Key_F3), [this] { findNext(true); });
    key(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { findNext(false); });
    // Escape closes the find bar first, then the window, or cancels a run as Cancel does.
    key(QKeySequence(Qt::Key_Escape), [this] {
        if (findBar->isVisible()) hideFindBar();
        else cmdClose_Click();
    });
    key(QKeySequence(Qt::CTRL | Qt::Key_P), [this] {
        // The shortcut is not tied to the button, so it has to test for itself whether printing is
        // allowed.
        if (cmdPrint->isEnabled()) cmdPrint_Click();
    });
}

// Selecting the old text lets the next typing replace it.
void frmPreview::showFindBar() {
    findBar->show();
    txtFind->setFocus();
    txtFind->selectAll();
}

// Takes the mark away too, and gives the keys back to the page view.
void frmPreview::hideFindBar() {
    findBar->hide();
    surfaceView->showFound(0, {});
    surfaceView->setFocus();
}

// Hands the surface's current pages and the field's text to the search at each call, so pages
// added since the last one count too, then steps from the page in view. F3 with the bar closed
// opens it and searches for the text left in the field.
void frmPreview::findNext(bool forward) {
    if (!findBar->isVisible()) showFindBar();
    const surface::Surface &surface = model_.surface();
    const std::size_t hits = find_.search(surface.pages(), txtFind->text());
    // Page numbers start at 1, but an empty document can have 0 as its page.
    const FindHit *hit = find_.step(forward, std::max(1, surface.PreviewPage()));
    if (!hit) {
        // Blank text is no failed search and leaves the count empty.
        lblFindCount->setText(txtFind->text().trimmed().isEmpty() ? QString() : QStringLiteral("Not found"));
        surfaceView->showFound(0, {});
        return;
    }
    lblFindCount->setText(QStringLiteral("%1 of %2").arg(find_.currentNumber()).arg(hits));
    surfaceView->showFound(hit->page, hit->area);
}

bool frmPreview::eventFilter(QObject *watched, QEvent *event) {
    if (watched == txtFind && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Key_Enter is the one on the number pad. Returning true ends the event here, so the field
        // never sees it.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            findNext(!(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmPreview::loadSettings() {
    surface::Surface &surface = model_.surface();
    surface.setZoom(static_cast<int>(std::nearbyint(options::Options().Zoom)));
    surface.setZoomMode(options::Options().ZoomMode);
    cmbZoom->setEnabled(surface.ZoomMode() == PreviewPageView::Percentage);
    selectZoomEntry(surface.Zoom());
    if (surface.ZoomMode() >= 0 && surface.ZoomMode() < cmbZoomMode->count())
        cmbZoomMode->setCurrentIndex(surface.ZoomMode());
    surfaceView->refresh();
}

// The percent sign belongs to the comparison: without it, 10 would match "100%". A zoom such as
// 73, which has no entry, leaves the list as it was.
void frmPreview::selectZoomEntry(int zoom) {
    const QString wanted = QString::number(zoom) + QLatin1Char('%');
    for (int entry = 0; entry < cmbZoom->count(); ++entry) {
        if (StartsWith(cmbZoom->itemText(entry).toStdString(), wanted.toStdString())) {
            cmbZoom->setCurrentIndex(entry);
            return;
        }
    }
}

// A mode outside 0 to 5 is shown as PageWidth, 4. The zoom list is usable in Percentage only,
// since the other modes work out their own scale.
void frmPreview::synchroniseZoomMode() {
    const int mode = model_.surface().ZoomMode();
    const int entry = mode >= 0 && mode < PreviewPageView::ModeCount ? mode : PreviewPageView::PageWidth;
    cmbZoomMode->setCurrentIndex(entry);
    cmbZoom->setEnabled(entry == PreviewPageView::Percentage);
}

void frmPreview::installSurfaceEvents() {
    surface::Surface &surface = model_.surface();
    // While this handler runs, the change is still only asked for, so the page comes from the view
    // and not from the surface. The flag is left alone: the window refuses no paging.
    surface.setBeforeUserPageHandler([this](bool &) { model_.UpdateStatusPage(surfaceView->requestedPage()); });
    // Zoom made with the wheel: the lists follow it.
    const auto followZoom = [this](int zoom) {
        if (cmbZoomMode->currentText() == QLatin1String(ZoomModeNames[PreviewPageView::Percentage]))
            selectZoomEntry(zoom);
        else synchroniseZoomMode();
    };
    // followZoom runs twice for one change: before it with the zoom asked for, after it with the
    // zoom the surface settled on.
    surface.setBeforeUserZoomHandler([this, followZoom](bool &) { followZoom(surfaceView->requestedZoom()); });
    surface.setAfterUserZoomHandler([this, followZoom] { followZoom(model_.surface().Zoom()); });
    surface.setErrorHandler([this] { Vp_Error(); });
    surface.setPrintDialogHook([this](int &first, int &last) { return runPrintDialog(first, last); });
    surface.setPrinterFactory([this] { return makePrinter(); });
}

// Shows or hides the window first, then picks how fast the controls follow. runStateShown holds
// when the strip, the button's caption, Print and the pointer already match the model, so that
// only the page label and the pages can be behind. isVisibleTo(this) leaves the window's own state
// out, and WA_SetCursor tells whether showControls last set the busy pointer, which it does for
// mousePointer 13.
void frmPreview::showModel() {
    if (model_.visible && !isVisible()) {
        stackOverOwner();
        show();
        raise();
    } else if (!model_.visible && isVisible()) {
        // hide() sends no close event, so closeEvent and its clean-up do not run on this path.
        hide();
    }
    // The page label and the page view follow every page of a run; they may wait a moment.
    // What a run turns on or off (Cancel, Print, the strip, the pointer) shows at once.
    const bool runStateShown = buttonBar->isVisibleTo(this) == model_.buttonBarVisible &&
                               cmdClose->text().toStdString() == model_.closeCaption &&
                               cmdPrint->isEnabled() == model_.printEnabled &&
                               (model_.mousePointer == 13) == testAttribute(Qt::WA_SetCursor);
    if (run().PrintingInProgress && runStateShown) controls_.request();
    else controls_.now();
}

void frmPreview::showControls() {
    // The caption still on the button is the record of the last state shown, so it must be read
    // before setText below. A change to the Cancel caption means that a run begins, a change away
    // from it that the run has ended.
    const bool wasRunning = cmdClose->text() == QLatin1String(PreviewWindow::CancelCaption);
    const bool running = model_.closeCaption == PreviewWindow::CancelCaption;
    if (running && !wasRunning) {
        // A run begins: the view starts on its first page, and the pages kept for the
        // thumbnails belong to the document before.
        surfaceView->forgetRenderedPages();
        model_.surface().setPreviewPage(1);
        // What was found belongs to the document before too.
        find_.clear();
        surfaceView->showFound(0, {});
        surfaceView->clearSelection();
        lblFindCount->clear();
    } else if (wasRunning && !running) {
        // The label followed the pages as they were written; now it names the page in view.
        model_.pageLabel = std::to_string(model_.surface().PreviewPage());
    }
    buttonBar->setVisible(model_.buttonBarVisible);
    cmdClose->setText(QString::fromStdString(model_.closeCaption));
    cmdPrint->setEnabled(model_.printEnabled);
    lblPage->setText(QString::fromStdString(model_.pageLabel));
    if (model_.mousePointer == 13) setCursor(Qt::BusyCursor);
    else unsetCursor();
    // The end of a run changes the pages in view no more than a page added does.
    if (wasRunning) surfaceView->pagesAdded(running);
    else surfaceView->refresh();
}

// A window without a parent could fall behind the main window; the transient parent keeps it
// above. windowHandle() is null until winId() has created the native window, which is why both
// sides are forced into being first.
void frmPreview::stackOverOwner() {
    if (!owner_) return;
    winId(); // the native windows exist from here on, so that one can be made transient for the other
    QWindow *ownerWindow = owner_->window()->windowHandle();
    if (!ownerWindow) {
        owner_->window()->winId();
        ownerWindow = owner_->window()->windowHandle();
    }
    if (QWindow *own = windowHandle(); own && ownerWindow) own->setTransientParent(ownerWindow);
}

// "75%" is cut to "75" and becomes 75. Text that is no number leaves the zoom alone. The option
// gets the value read back from the surface, not the text.
void frmPreview::cmbZoom_Click() {
    runTraced(Module, "cmbZoom_Click", [&](ProcedureTrace &) {
        surface::Surface &surface = model_.surface();
        std::string text = cmbZoom->currentText().toStdString();
        if (Contains(text, "%")) text = TextBefore(text, "%");
        bool numeric = false;
        const double zoom = QString::fromStdString(text).trimmed().toDouble(&numeric);
        if (numeric) surface.setZoom(static_cast<int>(std::nearbyint(zoom)));
        options::Options().Zoom = surface.Zoom();
        surfaceView->refresh();
    });
}

void frmPreview::cmbZoomMode_Click() {
    runTraced(Module, "cmbZoomMode_Click", [&](ProcedureTrace &) {
        surface::Surface &surface = model_.surface();
        const int entry = cmbZoomMode->currentIndex();
        if (cmbZoomMode->currentText() != QLatin1String(ZoomModeNames[PreviewPageView::Percentage])) {
            cmbZoom->setEnabled(false);
            surface.setZoomMode(entry);
        } else {
            cmbZoom->setEnabled(true);
            // Takes the percentage from the list before the mode changes. A failure inside is
            // reported by its own trace and does not stop the steps below.
            cmbZoom_Click();
            surface.setZoomMode(PreviewPageView::Percentage);
        }
        surfaceView->refresh();
        model_.UpdateStatusPage();
        options::Options().ZoomMode = entry;
    });
}

// Moves first and corrects after: on page 7 of 7, Next asks for 8, and a page past the end is set
// back to 7; on page 1, Previous asks for 0 and ends on 1. The view is laid out again before
// showCurrentPage scrolls in it.
void frmPreview::cmdPage_Click(int index) {
    runTraced(Module, "cmdPage_Click", [&](ProcedureTrace &) {
        surface::Surface &surface = model_.surface();
        switch (index) {
        case FirstPage: surface.setPreviewPage(1); break;
        case PreviousPage:
            surface.setPreviewPage(surface.PreviewPage() - 1);
            if (surface.PreviewPage() <= 0) surface.setPreviewPage(1);
            break;
        case NextPage:
            surface.setPreviewPage(surface.PreviewPage() + 1);
            if (surface.PreviewPage() > surface.PageCount()) surface.setPreviewPage(surface.PageCount());
            break;
        case LastPage: surface.setPreviewPage(surface.PageCount()); break;
        default: return;
        }
        surfaceView->refresh();
        surfaceView->showCurrentPage();
        model_.UpdateStatusPage();
    });
}

void frmPreview::cmdPrint_Click() {
    runTraced(Module, "cmdPrint_Click", [&](ProcedureTrace &trace) {
        cmdPrint->setEnabled(false);
        surfaceView->hide();
        std::int32_t first = 0;
        std::int32_t last = 0;
        trace.Stage("Get print parameters");
        if (GetPrintParameters(static_cast<std::intptr_t>(winId()), first, last)) {
            surface::Surface &surface = model_.surface();
            trace.Stage("Print document");
            surface.EndDocument();
            surface.setAbortPageText(QStringLiteral("Now Printing Page %d"));
            surface.PrintDocument(false, first, last);
        }
    });
    // Outside the traced body, so it runs after a cancelled dialog or a reported failure as well.
    // Clearing both choices keeps them from deciding a later print.
    chosenPrinter_.clear();
    chosenOutputFile_.clear();
    cmdPrint->setEnabled(true);
    surfaceView->show();
}

// On Cancel it returns false and leaves the page numbers and the kept choices untouched. An
// explicit range is passed on; any other choice becomes 1 to PageCount. The printer here serves
// the dialog only: its name and output file are kept, and makePrinter builds the one that prints.
bool frmPreview::runPrintDialog(int &firstPage, int &lastPage) {
    const surface::Surface &surface = model_.surface();
    QPrinter printer(QPrinter::HighResolution);
    if (!surface.Device().isEmpty()) printer.setPrinterName(surface.Device());
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Print"));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    // Both calls keep to at least 1, so that an empty document or an incoming page 0 still gives a
    // valid range.
    dialog.setMinMax(1, std::max(1, surface.PageCount()));
    dialog.setFromTo(std::max(1, firstPage), std::max(1, lastPage));
    if (dialog.exec() != QDialog::Accepted) return false;
    if (printer.printRange() == QPrinter::PageRange) {
        firstPage = printer.fromPage();
        lastPage = printer.toPage();
    } else {
        firstPage = 1;
        lastPage = surface.PageCount();
    }
    chosenPrinter_ = printer.printerName();
    chosenOutputFile_ = printer.outputFileName();
    return true;
}

// The first that applies wins: the file chosen in the dialog, then the model's print file if no
// printer was chosen, then the chosen printer, the surface's device and last the system's default
// printer. The two files are written as PDF.
std::unique_ptr<QPrinter> frmPreview::makePrinter() const {
    if (!chosenOutputFile_.isEmpty()) {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(chosenOutputFile_);
        return printer;
    }
    if (chosenPrinter_.isEmpty() && !model_.printFileName.empty()) {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(model_.printFileName));
        return printer;
    }
    const QString name = chosenPrinter_.isEmpty() ? model_.surface().Device() : chosenPrinter_;
    const QPrinterInfo info = name.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(name);
    // A name the system does not know gives null rather than another printer.
    if (info.isNull()) return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

void frmPreview::cmdClose_Click() {
    runTraced(Module, "cmdClose_Click", [&](ProcedureTrace &) {
        // Reading "Cancel", the button stops the run instead and the window stays.
        if (model_.cmdClose_Click()) afterClosing();
    });
}

void frmPreview::closeEvent(QCloseEvent *event) {
    // Already closed: the main window's shut-down closes every window, and saves the options
    // once itself; neither it nor the options need this window's closing again.
    if (!isVisible()) {
        event->accept();
        return;
    }
    if (!model_.mayClose()) {
        showMessage(PreviewWindow::CloseRefusedMessage);
        event->ignore();
        return;
    }
    event->accept();
    // Without this the next showModel() would find the model visible and the window hidden, and
    // show it again.
    model_.visible = false;
    afterClosing();
}

// Gives the screen back to the main window, if there still is one, and saves the options. It is
// enabled before it is activated, since a disabled window cannot take the focus.
void frmPreview::afterClosing() {
    if (QWidget *mainWindow = owner_.data()) {
        mainWindow->setEnabled(true);
        mainWindow->show();
        mainWindow->raise();
        mainWindow->activateWindow();
        // Painted before the options are saved, which waits for the disk: the main window
        // would otherwise show the preview's last picture for as long.
        mainWindow->repaint();
    }
    // Failures while saving are the option model's to report; closing goes on regardless.
    options::Options().SaveOptions();
}

void frmPreview::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The progress window is in no layout, so it has to be moved by hand when this window changes
    // size.
    progressWindow->centre();
}

void frmPreview::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // The event comes on losing activation too; only gaining it refreshes the page label.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) model_.UpdateStatusPage();
}

void frmPreview::Vp_Error() {
    runTraced(Module, "Vp_Error", [&](ProcedureTrace &trace) {
        const surface::Surface &surface = model_.surface();
        const int code = surface.ErrorCode();
        switch (code) {
        case PrinterNotResponding: showMessage("Printer is not responding", MessageIcon::Critical); break;
        // An abort by the user shows no message; it only raises the run's cancel flag.
        case UserAbortedPrint: run().CancelRequested = CancelFlagSet; break;
        case PrintPreviewAlreadyOpen:
            trace.Stage("Print/preview already open");
            trace.ShowError(Failure(code, surface.ErrorDescription().toStdString(), "Vp"));
            break;
        case PrinterNotAvailable:
            // The one held text worth showing: nothing else tells the user why nothing printed.
            showMessage("Printer is not available", MessageIcon::Critical);
            break;
        // These three are known and passed over without a message, unlike unknown codes, which the
        // default case shows.
        case DeviceLacksFacility:
        case RenderingNotSupported:
        case DiskAccessRefused: break;
        default:
            trace.Stage("Unexpected Printer error");
            trace.ShowError(Failure(code, surface.ErrorDescription().toStdString(), "Vp"));
            break;
        }
    });
}

} // namespace qm::output

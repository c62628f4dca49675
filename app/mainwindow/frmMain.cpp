/*
 * Builds the main window, takes the program through its start-up, lays the window out and shuts
 * the program down. The constructor makes the controls and then runs the whole start-up, which
 * pumps events several times before it returns; TreeLoading and the disabled buttons hold commands
 * back until the component tree is loaded. Toolbar and menu entries pass a key or an index to one
 * handler per bar. The client area is placed by hand whenever it is resized, in steps where a
 * failed one leaves the rest to go on. Closing saves the placement and closes the other windows,
 * unless a run is still in progress.
 */
#include "mainwindow/frmMain.h"

#include "common/AppInfo.h"
#include "common/ProcedureTrace.h"
#include "engine/KeywordTable.h"
#include "mainwindow/ComponentTreeView.h"
#include "mainwindow/MainState.h"
#include "mainwindow/frmSplash.h"
#include "options/OptionModel.h"
#include "options/ScreenTwips.h"
#include "options/SettingsStore.h"
#include "output/RunState.h"
#include "windowkit/Pictures.h"
#include "windowkit/WindowUtilities.h"

#include "qm/Twips.h"
#include "qm/Failure.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QEventLoop>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <memory>
#include <variant>

#ifndef QM_VERSION_MAJOR
#error "QM_VERSION_MAJOR and QM_VERSION_MINOR must give the program's version"
#endif

namespace qm::ui {

namespace {

constexpr const char *Module = "frmMain";
const QColor PleaseWaitColour(0xC0, 0x40, 0x00); // &H000040C0&, red 0xC0 green 0x40

// A placement value in twips: stored text or the default.
int placementTwips(const options::OptionValue &value) {
    // Fractions are rounded, with halves going to the even number in the default rounding mode: a
    // stored " 120.5 " gives 120. Text that is no number throws, which ends restorePlacement at
    // that value.
    return std::visit(
        [](const auto &v) -> int {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                bool ok = false;
                const double number = QString::fromStdString(v).trimmed().toDouble(&ok);
                if (!ok) throw Failure(13, "Type mismatch");
                return static_cast<int>(std::nearbyint(number));
            } else if constexpr (std::is_same_v<T, bool>) {
                // True counts as -1 here, where a plain cast would give 1.
                return v ? -1 : 0;
            } else {
                return static_cast<int>(std::nearbyint(static_cast<double>(v)));
            }
        },
        value);
}

// A size for a step of the layout: a negative one fails the step, which is then skipped.
int checked(int size) {
    // The check runs while the arguments of setGeometry are being worked out, so a failing step
    // leaves that widget at its old place.
    if (size < 0) throw Failure(380, "Invalid property value");
    return size;
}

} // namespace

// The controls must exist before Form_Load, which sets icons, texts and geometry on them. The
// window is already shown and loaded when the constructor returns.
frmMain::frmMain(ProgramContext &context, MainWindowSettings settings) : context_(context), settings_(settings) {
    setObjectName(QStringLiteral("frmMain"));
    resize(twipsX(*this, FormWidth), twipsY(*this, FormHeight));
    buildControls();
    Form_Load();
}

// The wait cursor belongs to the whole application, so a window that goes while it is busy has to
// give it back.
frmMain::~frmMain() { setBusyPointer(false); }

// ---- Controls ----

void frmMain::buildControls() {
    buildToolbar();
    buildMenus();

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("picClient"));
    setCentralWidget(central);
    // The client area has no layout object. This filter sees its resize events and has Form_Resize
    // place the children.
    central->installEventFilter(this);

    picFile_ = new QWidget(central);
    picFile_->setObjectName(QStringLiteral("picFile"));
    lblFile_ = new QLabel(QStringLiteral("File Name:"), picFile_);
    txtFile_ = new QLineEdit(picFile_);
    txtFile_->setObjectName(QStringLiteral("txtFile"));
    txtFile_->setAccessibleName(QStringLiteral("File Name"));
    lblFile_->setBuddy(txtFile_);
    txtFile_->setPlaceholderText(QStringLiteral("A type library, DLL, OCX or EXE to document as well"));
    cmdFile_ = new QPushButton(QStringLiteral("..."), picFile_);
    cmdFile_->setObjectName(QStringLiteral("cmdFile"));
    cmdFile_->setToolTip(QStringLiteral("Choose a component file"));
    cmdFile_->setAccessibleName(QStringLiteral("Choose a component file"));
    // Stays off until ConfigureControls enables the push buttons at the end of start-up.
    cmdFile_->setEnabled(false);
    connect(cmdFile_, &QPushButton::clicked, this, [this] { doSelectFile(); });
    // Enter in the File Name box previews, as the Preview button does.
    connect(txtFile_, &QLineEdit::returnPressed, this, [this] { tbMain_ButtonClick(QStringLiteral("Preview")); });

    picLeft_ = new QWidget(central);
    picLeft_->setObjectName(QStringLiteral("picLeft"));
    // The view keeps a reference to the nodes, not a copy, so the context's node collection must
    // outlive this window.
    trwObjects_ = new ComponentTreeView(context_.nodes, picLeft_);
    trwObjects_->onExpand = [this](ComponentNode &node) { trwObjects_Expand(node); };
    trwObjects_->onNodeClick = [this](ComponentNode &node) { trwObjects_NodeClick(node); };
    buildFilter();
    lblPleaseWait_ = new QLabel(QStringLiteral("Loading treeview. Please wait..."), picLeft_);
    lblPleaseWait_->setObjectName(QStringLiteral("lblPleaseWait"));
    QFont waitFont = lblPleaseWait_->font();
    waitFont.setPointSize(12);
    waitFont.setBold(true);
    lblPleaseWait_->setFont(waitFont);
    lblPleaseWait_->setAlignment(Qt::AlignCenter);
    QPalette waitPalette = lblPleaseWait_->palette();
    waitPalette.setColor(QPalette::WindowText, PleaseWaitColour);
    lblPleaseWait_->setPalette(waitPalette);
    lblPleaseWait_->hide();

    picPrintControl_ = new QWidget(central);
    picPrintControl_->setObjectName(QStringLiteral("picPrintControl"));
    lblObjectName_ = new QLabel(QStringLiteral("Object Details"), picPrintControl_);
    lblObjectName_->setObjectName(QStringLiteral("lblObjectName"));
    QFont headingFont = lblObjectName_->font();
    headingFont.setBold(true);
    lblObjectName_->setFont(headingFont);
    lblObjectName_->setAlignment(Qt::AlignCenter);
    lvListView_ = new QTreeWidget(picPrintControl_);
    lvListView_->setObjectName(QStringLiteral("lvListView"));
    lvListView_->setAccessibleName(QStringLiteral("Object Details"));
    lvListView_->setRootIsDecorated(false);
    lvListView_->setAlternatingRowColors(true);
    lvListView_->setAllColumnsShowFocus(true);
    lvListView_->setUniformRowHeights(true);
    lvListView_->header()->setStretchLastSection(true);
    resetDetailColumns();

    buildStatusBar();
}

void frmMain::buildToolbar() {
    tbMain_ = new QToolBar(QStringLiteral("Commands"), this);
    tbMain_->setObjectName(QStringLiteral("tbMain"));
    tbMain_->setMovable(false);
    tbMain_->setFloatable(false);
    tbMain_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tbMain_->setIconSize(QSize(24, 24));
    // Without this a right click would reach the main window, whose standard menu lets the user
    // hide the toolbar.
    tbMain_->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, tbMain_);
    struct Button {
        const char *key, *caption, *tooltip;
        bool separatorBefore;
    };
    // The key serves as the action's object name, its index in buttons_ and the argument of
    // tbMain_ButtonClick. It also names the picture, except for UncheckAll, which uses "Uncheck".
    // Preview takes R as its access key because Print has P.
    static constexpr Button Buttons[] = {
        {"Refresh", "&Refresh", "Refresh object list", false},
        {"UncheckAll", "&Uncheck", "Deselect all treeview nodes", false},
        {"Options", "&Options", "Setup options", true},
        {"Export", "&Export", "Export output", true},
        {"Print", "&Print", "Print selected objects", false},
        {"Preview", "P&review", "Preview selected objects", false},
        {"Help", "&Help", "Help", true},
    };
    for (const Button &button : Buttons) {
        if (button.separatorBefore) tbMain_->addSeparator();
        const QString key = QString::fromLatin1(button.key);
        QAction *action = tbMain_->addAction(QString::fromLatin1(button.caption));
        action->setObjectName(key);
        action->setToolTip(QString::fromLatin1(button.tooltip));
        // Refresh, Export, Preview, Print, Help and Options wait for the end of start-up.
        action->setEnabled(key == QLatin1String("UncheckAll"));
        // The key is captured by value: the local one ends with this pass of the loop, while the
        // connection lasts as long as the action.
        connect(action, &QAction::triggered, this, [this, key] { tbMain_ButtonClick(key); });
        buttons_[key] = action;
    }
    // Hidden as well as disabled until ConfigureControls shows it.
    buttons_[QStringLiteral("Export")]->setVisible(false);
}

void frmMain::buildMenus() {
    const auto entry = [this](QMenu *menu, const char *caption, auto handler) {
        QAction *action = menu->addAction(QString::fromLatin1(caption));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    // The index is both the slot in mnuFileArray_ and the number handed to mnuFileArray_Click, so
    // moving an entry to another slot also changes what its handler receives. Separators take up
    // the slots 1, 5 and 7, and 8 is skipped.
    const auto fileEntry = [&](int index, const char *caption) {
        mnuFileArray_[static_cast<std::size_t>(index)] =
            entry(file, caption, [this, index] { mnuFileArray_Click(index); });
    };
    fileEntry(0, "Open");
    mnuFileArray_[0]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuFileArray_[1] = file->addSeparator();
    fileEntry(2, "&Export");
    fileEntry(3, "&Print");
    fileEntry(4, "P&review");
    mnuFileArray_[5] = file->addSeparator();
    fileEntry(6, "&Options");
    mnuFileArray_[7] = file->addSeparator();
    fileEntry(9, "E&xit");
    // The everyday keys; the entries they trigger keep the start-up's TreeLoading guard.
    mnuFileArray_[2]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    mnuFileArray_[3]->setShortcut(QKeySequence::Print);
    mnuFileArray_[9]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // ConfigureControls enables the same three again, so the two lists must match. Open, Preview
    // and Options stay enabled and rely on the TreeLoading guard.
    for (const int index : {2, 3, 9}) mnuFileArray_[static_cast<std::size_t>(index)]->setEnabled(false);

    QMenu *tree = menuBar()->addMenu(QStringLiteral("&Tree"));
    tree->setObjectName(QStringLiteral("mnuTree"));
    // Numbered like the File menu, but from 1: slot 0 gets no entry.
    const auto treeEntry = [&](int index, const char *caption) {
        mnuTreeArray_[static_cast<std::size_t>(index)] =
            entry(tree, caption, [this, index] { mnuTreeArray_Click(index); });
    };
    treeEntry(1, "&Collapse Node");
    treeEntry(2, "Collapse A&ll");
    mnuTreeArray_[3] = tree->addSeparator();
    treeEntry(4, "&Uncheck All");
    mnuTreeArray_[5] = tree->addSeparator();
    treeEntry(6, "&Refresh");
    mnuTreeArray_[6]->setShortcut(QKeySequence::Refresh);
    // Paired with the same list in ConfigureControls. Refresh, entry 6, is not disabled.
    for (const int index : {1, 2, 4}) mnuTreeArray_[static_cast<std::size_t>(index)]->setEnabled(false);

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    const auto helpEntry = [&](int index, const char *caption) {
        mnuHelpArray_[static_cast<std::size_t>(index)] =
            entry(help, caption, [this, index] { mnuHelpArray_Click(index); });
    };
    helpEntry(1, "&Online Help");
    mnuHelpArray_[1]->setShortcut(QKeySequence::HelpContents);
    mnuHelpArray_[3] = help->addSeparator();
    helpEntry(9, "&About Quillmark...");
}

void frmMain::buildStatusBar() {
    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("sbStatusBar"));
    setStatusBar(bar);
    sbStatus_ = new QLabel(bar);
    sbStatus_->setObjectName(QStringLiteral("Status"));
    sbDate_ = new QLabel(bar);
    sbTime_ = new QLabel(bar);
    for (QLabel *panel : {sbDate_, sbTime_}) {
        panel->setAlignment(Qt::AlignCenter);
        // A fixed least width keeps the panels from shifting as the length of the date or time
        // changes.
        panel->setMinimumWidth(twipsX(*this, 1200));
    }
    // The stretch of 1 gives the message all the width that the date and time leave over.
    bar->addWidget(sbStatus_, 1);
    bar->addPermanentWidget(sbDate_);
    bar->addPermanentWidget(sbTime_);
    const auto tick = [this] {
        const QLocale locale;
        sbDate_->setText(locale.toString(QDate::currentDate(), QLocale::ShortFormat));
        sbTime_->setText(locale.toString(QTime::currentTime(), QLocale::ShortFormat));
    };
    // Fills both panels at once; the timer's first tick comes only a second later.
    tick();
    auto *clock = new QTimer(this);
    connect(clock, &QTimer::timeout, this, tick);
    clock->start(1000);
}

// Looks up without inserting, so an unknown key gives nullptr. The places that write buttons_[key]
// would add a null action for such a key and must use one from the Buttons table.
QAction *frmMain::toolbarButton(const QString &key) const {
    const auto found = buttons_.find(key);
    return found == buttons_.end() ? nullptr : found->second;
}

QAction *frmMain::fileMenuEntry(int index) const {
    // The bounds follow the slots that buildMenus numbers: 0 to 9 here and for Help, 0 to 6 for
    // Tree. An index outside them gives nullptr.
    return index >= 0 && index < 10 ? mnuFileArray_[static_cast<std::size_t>(index)] : nullptr;
}
QAction *frmMain::treeMenuEntry(int index) const {
    return index >= 0 && index < 7 ? mnuTreeArray_[static_cast<std::size_t>(index)] : nullptr;
}
QAction *frmMain::helpMenuEntry(int index) const {
    return index >= 0 && index < 10 ? mnuHelpArray_[static_cast<std::size_t>(index)] : nullptr;
}

QString frmMain::statusText() const { return sbStatus_->text(); }

// ---- Status, pointer and the please-wait label ----

void frmMain::MsgBar(const QString &message, bool) {
    // Start-up stays away from the event loop for long stretches, so the bar is painted at once
    // rather than at the next paint event. The second argument is not used.
    runQuietly([&] {
        sbStatus_->setText(message);
        statusBar()->repaint();
    });
}

void frmMain::setBusyPointer(bool busy) {
    // Qt stacks override cursors. The flag allows one push at a time and one matching restore, so
    // repeated calls with the same value, as at the end of Form_Load, do nothing.
    if (busy == busyPointer_) return;
    busyPointer_ = busy;
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

void frmMain::showPleaseWait(const QString &text) {
    trwObjects_->hide();
    lblPleaseWait_->setText(text);
    // The label has to take the size of its new text before it is centred: 300 pixels wide in a
    // panel of 400, it goes to x = 50.
    lblPleaseWait_->adjustSize();
    lblPleaseWait_->move((picLeft_->width() - lblPleaseWait_->width()) / 2,
                         (picLeft_->height() - lblPleaseWait_->height()) / 2);
    lblPleaseWait_->show();
}

void frmMain::hidePleaseWait() {
    trwObjects_->show();
    lblPleaseWait_->hide();
}

void frmMain::ConfigureControls() {
    // Reaches every push button below the window, not just cmdFile_, so a button meant to stay
    // disabled after start-up has to be switched off again after this call.
    for (QPushButton *button : findChildren<QPushButton *>()) button->setEnabled(true);
    for (const char *key : {"Refresh", "Export", "Preview", "Print", "Help", "Options"})
        buttons_[QString::fromLatin1(key)]->setEnabled(true);
    for (const int index : {2, 3, 9}) mnuFileArray_[static_cast<std::size_t>(index)]->setEnabled(true);
    for (const int index : {1, 2, 4}) mnuTreeArray_[static_cast<std::size_t>(index)]->setEnabled(true);
    buttons_[QStringLiteral("Export")]->setVisible(true);
    // Form_Load calls this with TreeLoading still true, so a click delivered here meets the guard.
    QApplication::processEvents();
}

// ---- Start-up ----

void frmMain::Form_Load() {
    ProcedureTrace trace(Module, "Form_Load");
    runReported(trace, [&] {
        TreeLoading = true;
        // Major 1 and minor 3 give "1.3"; the revision is not part of it.
        SetAppVersion(std::to_string(QM_VERSION_MAJOR) + "." + std::to_string(QM_VERSION_MINOR));
        SetAppTitle("Quillmark");

        trace.Stage("Load toolbar pictures");
        for (const char *key : {"Export", "Print", "Preview", "Help", "Options", "Refresh"})
            buttons_[QString::fromLatin1(key)]->setIcon(pictures::picture(QString::fromLatin1(key)));
        buttons_[QStringLiteral("UncheckAll")]->setIcon(pictures::picture(QStringLiteral("Uncheck")));
        setBusyPointer(true);

        trace.Stage("Show splash screen");
        {
            // The inner scope destroys the splash window before the main window is placed and
            // shown.
            auto splash = std::make_unique<frmSplash>();
            QApplication::processEvents();
            // The event loop runs while the splash is shown, so that a window manager's expose
            // reaches it (it paints) and its links answer a click.
            if (settings_.splashMilliseconds > 0) {
                // The timer ends this nested loop. With a time of 0 or less the splash goes right
                // after the single processEvents above.
                QEventLoop showing;
                QTimer::singleShot(settings_.splashMilliseconds, &showing, &QEventLoop::quit);
                showing.exec();
            }
        }

        trace.Stage("Restore window placement");
        // Comes before show(), so that the window opens at its stored place instead of jumping
        // there.
        restorePlacement();
        show();
        ShowCaption(*this);

        trace.Stage("Loading options");
        // Needs the restored size, since the label is centred in picLeft_.
        showPleaseWait(QStringLiteral("Loading options. Please Wait..."));
        QApplication::processEvents();
        MsgBar(QStringLiteral("Loading options. Please wait..."));
        options::Options().LoadOptions();
        // An empty std::function throws when called, hence the test. The dialog is loaded after
        // the options because it depends on them.
        if (context_.loadOptionsDialog) context_.loadOptionsDialog();

        lblPleaseWait_->setText(QStringLiteral("Loading keywords. Please Wait..."));
        lblPleaseWait_->adjustSize();
        MsgBar(QStringLiteral("Load Keywords. Please wait..."));
        trace.Stage("Loading keywords");
        engine::LoadKeywords();
        setBusyPointer(false);
        QApplication::processEvents();

        trace.Stage("Loading objects");
        lblPleaseWait_->setText(QStringLiteral("Loading. Please Wait..."));
        lblPleaseWait_->adjustSize();
        MsgBar(QStringLiteral("Loading references and components. Please wait..."));
        LoadComponentTree();

        ConfigureControls();
        // Cleared after ConfigureControls has pumped its events. A failure in an earlier step
        // skips this line.
        TreeLoading = false;
        // Finds its branch among the tree's items, so it has to wait until the tree is loaded.
        if (firstStart_) openOnFirstStart();
        // Drops a cancel request raised while start-up was running.
        output::run().CancelRequested = 0;
        trwObjects_->resize(picLeft_->contentsRect().width(), trwObjects_->height());
        QApplication::processEvents();
        setBusyPointer(false);
    });
}

void frmMain::restorePlacement() {
    const std::string key = options::OptionsKey + "\\Main Window";
    const options::ScreenSize screen = options::PrimaryScreenTwips();
    // Without stored values the window goes 50 twips from the top and left and takes 46 % of the
    // screen's width and 75 % of its height: a screen 19200 twips wide gives 8832. The unrounded
    // stored twips are kept beside the pixels for savePlacement.
    placementTwips_.top = placementTwips(options::ReadOption(key, "Top", std::int32_t{50}));
    move(x(), twipsY(*this, placementTwips_.top));
    placementTwips_.left = placementTwips(options::ReadOption(key, "Left", std::int32_t{50}));
    move(twipsX(*this, placementTwips_.left), y());
    placementTwips_.width = placementTwips(options::ReadOption(key, "Width", screen.width * 0.46));
    resize(twipsX(*this, placementTwips_.width), height());
    placementTwips_.height = placementTwips(options::ReadOption(key, "Height", screen.height * 0.75));
    resize(width(), twipsY(*this, placementTwips_.height));
    keepOnScreen();
    // Taken after keepOnScreen, in the order top, left, width, height. A window that was shrunk or
    // moved to fit, and is then left alone, therefore still saves the twips it was loaded with,
    // and a placement made on a larger screen survives.
    placementPixels_ = {y(), x(), width(), height()};
    // Read again with an empty default: no stored width means that no placement has been saved
    // yet.
    firstStart_ = options::ReadOption(key, "Width", std::string()).empty();
}

void frmMain::keepOnScreen() {
    // A placement saved on a larger screen would leave the status bar, or the whole window, off
    // this one: it is made to fit, with room for the window manager's frame.
    const QScreen *screen = QGuiApplication::screenAt(geometry().center());
    // The centre lies on no screen when, say, a second monitor is gone; the primary screen is used
    // then.
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    constexpr int FrameAllowance = 40; // title bar and borders, before the frame is known
    const QRect area = screen->availableGeometry();
    // The width gives up a quarter of the allowance and the height all of it: an area of 1280 by
    // 720 allows at most 1270 by 680.
    const int width = std::min(this->width(), area.width() - FrameAllowance / 4);
    const int height = std::min(this->height(), area.height() - FrameAllowance);
    if (width != this->width() || height != this->height()) resize(width, height);
    // right() is the last pixel inside the area, hence the + 1. With an area from 0 to 1279 and a
    // width of 800 the limit is 470, so a stored 900 becomes 470. Capping the size first keeps the
    // upper bound from falling below the lower one, which std::clamp requires.
    const int left = std::clamp(x(), area.left(), area.right() + 1 - width - FrameAllowance / 4);
    const int top = std::clamp(y(), area.top(), area.bottom() + 1 - height - FrameAllowance);
    if (left != x() || top != y()) move(left, top);
}

void frmMain::openOnFirstStart() {
    // A newcomer sees the registered libraries at once, the first one chosen with its details,
    // and can press Preview.
    QTreeWidgetItem *libraries = trwObjects_->itemOf("TypeLibraries");
    if (!libraries) return;
    // Raises onExpand, whose handler may refill the branch, and rebuildChildren deletes the old
    // items below it. The children are therefore counted and fetched only afterwards.
    libraries->setExpanded(true);
    if (libraries->childCount() == 0) return;
    QTreeWidgetItem *first = libraries->child(0);
    // Changing the current item calls onNodeClick, which brings up the details without a click.
    trwObjects_->setCurrentItem(first);
    trwObjects_->scrollToItem(first);
}

// ---- Layout ----

bool frmMain::eventFilter(QObject *watched, QEvent *event) {
    // The resize is only observed and goes on to the base class; the two keys below are swallowed.
    if (watched == centralWidget() && event->type() == QEvent::Resize) Form_Resize();
    if (watched == txtFilter_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Escape in an empty box is passed on, so it keeps its usual meaning there.
        if (key == Qt::Key_Escape && !txtFilter_->text().isEmpty()) {
            txtFilter_->clear();
            return true;
        }
        // Down goes on to the matches, where Space ticks one.
        if (key == Qt::Key_Down) {
            goToFirstMatch();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::Form_Resize() {
    // Placing the children can cause another resize before this pass is done; the flag turns such
    // a nested call away. The steps run through runQuietly so that a failing one still lets the
    // last line reset the flag.
    if (resizing_) return;
    resizing_ = true;
    QWidget *client = centralWidget();
    const int fileHeight = twipsY(*this, FileStripHeight);
    runQuietly([&] { picFile_->setGeometry(0, 0, client->width(), fileHeight); });
    runQuietly([&] {
        // isHidden, not isVisible: the first pass runs before the window is shown, when nothing
        // is visible yet, and would leave the details panel below the window's bottom edge.
        const int details = picPrintControl_->isHidden() ? 0 : twipsY(*this, DetailsHeight);
        // Takes what the strip and the details leave: a client 600 high with 30 and 150 taken
        // gives 420. In a window too low for both the panel keeps its former geometry.
        picLeft_->setGeometry(0, fileHeight, client->width(), checked(client->height() - fileHeight - details));
    });
    runQuietly([&] {
        // Hangs below picLeft_ as the step before left it, so the order of the two matters.
        picPrintControl_->setGeometry(0, picLeft_->y() + picLeft_->height(), picLeft_->width(),
                                      twipsY(*this, DetailsHeight));
    });
    runQuietly([&] {
        const int filterHeight = txtFilter_->sizeHint().height();
        const int countWidth = lblFilterCount_->sizeHint().width();
        const int width = checked(picLeft_->contentsRect().width());
        // With a width of 300 and a count 40 wide, the box gets 252 and the count starts at 256,
        // leaving 4 pixels on either side of it. The tree begins 2 pixels below this row.
        txtFilter_->setGeometry(0, 0, checked(width - countWidth - 8), filterHeight);
        lblFilterCount_->setGeometry(width - countWidth - 4, 0, countWidth, filterHeight);
        trwObjects_->setGeometry(0, filterHeight + 2, width, checked(picLeft_->height() - filterHeight - 2));
    });
    runQuietly([&] {
        const int buttonWidth = twipsX(*this, 375);
        const int inner = fileHeight - 2 * twipsY(*this, 15);
        lblFile_->adjustSize();
        lblFile_->move(twipsX(*this, 90), (fileHeight - lblFile_->height()) / 2);
        const int textLeft = lblFile_->x() + lblFile_->width() + twipsX(*this, 90);
        // The button's left edge is 375 + 80 twips from the right side and the text box below ends
        // 375 + 120 from it, which leaves 40 twips between them.
        cmdFile_->setGeometry(checked(picLeft_->width() - buttonWidth - twipsX(*this, 20 + 60)), twipsY(*this, 15),
                              buttonWidth, inner);
        txtFile_->setGeometry(textLeft, twipsY(*this, 15),
                              checked(picLeft_->width() - textLeft - buttonWidth - twipsX(*this, 30 + 90)), inner);
    });
    runQuietly([&] {
        // Centred over the tree rather than the panel, so it has to follow the step that places
        // the tree.
        lblPleaseWait_->move(trwObjects_->x() + (trwObjects_->width() - lblPleaseWait_->width()) / 2,
                             trwObjects_->y() + (trwObjects_->height() - lblPleaseWait_->height()) / 2);
    });
    runQuietly([&] {
        const int headingTop = twipsY(*this, 45);
        const int headingHeight = lblObjectName_->sizeHint().height();
        const int listLeft = twipsX(*this, 60);
        const int listTop = headingTop + headingHeight + twipsY(*this, 10);
        const int listWidth = checked(picPrintControl_->width() - twipsX(*this, 100) - listLeft);
        // The heading and upper margins cancel out against listTop, so the list ends 50 twips
        // above the panel's bottom edge.
        const int listHeight =
            checked(picPrintControl_->height() - headingHeight - headingTop - twipsY(*this, 50) - twipsY(*this, 10));
        lvListView_->setGeometry(listLeft, listTop, listWidth, listHeight);
        lblObjectName_->setGeometry(listLeft, headingTop, listWidth, headingHeight);
        // Comes last, when the list already has its new width.
        sizeDetailColumns();
    });
    resizing_ = false;
}

// ---- Shut-down ----

void frmMain::closeEvent(QCloseEvent *event) {
    // During a run the windows cannot go: the run is on the stack below this event. Closing
    // cancels it instead, and the window closes once the run has ended (PreviewObjects).
    if (runInProgress_) {
        output::run().CancelRequested = output::CancelFlagSet;
        closeAfterRun_ = true;
        event->ignore();
        return;
    }
    // Runs before the event is accepted, while the window still has the geometry that is to be
    // saved.
    Form_Unload();
    event->accept();
}

void frmMain::savePlacement() {
    const auto twipsOf = [](int pixels, int restoredPixels, int restoredTwips, int dotsPerInch) {
        // A pixel value that has not changed gives back the stored twips, because converting would
        // drift: 8832 twips are 588.8 pixels at 96 dpi, and a whole 589 converts back to 8835.
        return pixels == restoredPixels ? restoredTwips : pixelsToTwips(pixels, dotsPerInch);
    };
    options::Options().MainWindowTop = twipsOf(y(), placementPixels_.top, placementTwips_.top, logicalDpiY());
    options::Options().MainWindowLeft = twipsOf(x(), placementPixels_.left, placementTwips_.left, logicalDpiX());
    options::Options().MainWindowWidth = twipsOf(width(), placementPixels_.width, placementTwips_.width, logicalDpiX());
    options::Options().MainWindowHeight =
        twipsOf(height(), placementPixels_.height, placementTwips_.height, logicalDpiY());
    options::Options().SaveOptions();
}

void frmMain::Form_Unload() {
    // Set before any other step, so a further close event, even one raised while the windows below
    // are closing, neither saves nor closes anything again.
    if (unloaded_) return;
    unloaded_ = true;
    // A step of its own: if saving fails, the other windows are still closed.
    runQuietly([&] { savePlacement(); });
    runQuietly([&] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
            QWidget *window = *it;
            // This window is already being closed by the event that led here.
            if (window == this || !window->isWindow()) continue;
            const Qt::WindowType type = window->windowType();
            // Menus and tool tips are top-level widgets too, but not windows of the program to be
            // closed.
            if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop) continue;
            window->close();
        }
    });
    setBusyPointer(false);
    // Without this setting the window goes and the application runs on, which suits a caller that
    // manages the event loop itself.
    if (settings_.endProgramOnUnload) QCoreApplication::quit();
}

} // namespace qm::ui

// The main window over a registry of the test's own: start-up order and its inert commands, the
// tree's branches, ticks and details, the commands afterwards, and shut-down.

#include "MainWindowFixture.h"

#include "FakeDesktopOpener.h"
#include "common/UserMessage.h"
#include "mainwindow/HelpFile.h"

#include "mainwindow/MainState.h"
#include "mainwindow/frmSplash.h"
#include "options/OptionModel.h"
#include "options/ScreenTwips.h"
#include "options/SettingsStore.h"
#include "output/RunChecks.h"
#include "output/RunState.h"

#include "qm/Failure.h"
#include "qm/surface/Surface.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <utility>

namespace {

using namespace qm;
using namespace qm::testing;
using Texts = std::vector<std::string>;
using Rows = std::vector<std::pair<std::string, std::string>>;

// The placement tests read and write Top, Left, Width and Height under this one key. The values
// are text holding twips, so they are compared as strings.
const std::string PlacementKey = options::OptionsKey + "\\Main Window";

// Flattens a list into pairs of first and second column text, so that one comparison checks the
// contents and the order of the rows together. Child items are not visited, and an empty list
// gives no rows.
Rows rowsOf(const QTreeWidget &list) {
    Rows rows;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        rows.emplace_back(list.topLevelItem(i)->text(0).toStdString(), list.topLevelItem(i)->text(1).toStdString());
    return rows;
}

// Looks the window up through Qt because the start-up hook runs inside the constructor, before
// start() has assigned the fixture's pointer. Hidden windows are found too, so a caller that cares
// must test visibility itself. Gives null when there is no main window.
ui::frmMain *mainWindowShown() {
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *window = dynamic_cast<ui::frmMain *>(widget)) return window;
    return nullptr;
}

using MainWindowTest = MainWindowFixture;

TEST_F(MainWindowTest, StartUpLoadsInOrderAndIgnoresCommandsUntilTheTreeIsLoaded) {
    bool loadingDuringStartUp = false;
    // Must be set before start(), which calls it while the window is still being constructed. Its
    // findings go into locals, as the state it sees is gone once start() returns.
    onLoadOptionsDialog = [&] {
        loadingDuringStartUp = ui::TreeLoading;
        // The options are loaded before the dialog: the preview surface is the one written to.
        EXPECT_EQ(output::run().ActivePrinter, &surfaces.preview());
        ui::frmMain *loading = mainWindowShown();
        // An ASSERT inside a lambda leaves only the lambda. It keeps the lines below from using a
        // null pointer, while the test itself goes on after start().
        ASSERT_NE(loading, nullptr);
        EXPECT_TRUE(loading->isVisible());
        // Commands sent while the tree is loading must be dropped, not queued. Had this one run,
        // "showOptionsDialog" would stand in the list of calls checked after start-up.
        loading->tbMain_ButtonClick(QStringLiteral("Options"));
        loading->tbMain_ButtonClick(QStringLiteral("Preview"));
        loading->mnuFileArray_Click(6);
        loading->mnuFileArray_Click(2);
    };
    ui::frmMain &main = start();

    EXPECT_TRUE(loadingDuringStartUp);
    EXPECT_EQ(calls, Texts{"loadOptionsDialog"}) << "no command ran during start-up";
    EXPECT_FALSE(ui::TreeLoading);
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Quillmark 0.1"));
    EXPECT_EQ(main.trwObjects()->topLevelItemCount(), 2);
    // The placeholder child shows that this branch has not been filled yet: its components are
    // read when it is first opened.
    EXPECT_EQ(childTexts("Controls"), Texts{" Please Wait"});
    // A first start opens the libraries' branch (see FirstStartOpensTheLibrariesWithTheFirstOneChosen).
    EXPECT_EQ(childTexts("TypeLibraries").size(), 3u);
    EXPECT_FALSE(main.lblPleaseWait()->isVisible());
    EXPECT_TRUE(main.trwObjects()->isVisible());
    EXPECT_EQ(main.statusText(), QString());
    for (const char *key : {"Refresh", "UncheckAll", "Options", "Export", "Print", "Preview", "Help"})
        EXPECT_TRUE(main.toolbarButton(QString::fromLatin1(key))->isEnabled()) << key;
    EXPECT_TRUE(main.toolbarButton(QStringLiteral("Export"))->isVisible());
    EXPECT_TRUE(main.cmdFile()->isEnabled());
    EXPECT_TRUE(log.reports.empty());

    main.tbMain_ButtonClick(QStringLiteral("Options"));
    // The same command that was ignored during start-up now gets through. The list is cumulative,
    // as nothing clears it between the two checks. The extra parentheses keep the macro from
    // splitting its argument at the comma inside the braces.
    EXPECT_EQ(calls, (Texts{"loadOptionsDialog", "showOptionsDialog"}));
}

TEST_F(MainWindowTest, TheSplashIsShownWithTheEventLoopRunning) {
    // A timer can only fire while events run: it sees the splash on the screen.
    bool splashShownWhileWaiting = false;
    // Queued before the window is constructed, so it can fire only if the constructor itself runs
    // events. Its 50 ms must stay below the splash wait given to the window, or the flag would not
    // be set in time.
    QTimer::singleShot(50, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (dynamic_cast<ui::frmSplash *>(widget) && widget->isVisible()) splashShownWhileWaiting = true;
    });
    // Built here and not through start(), which passes 0 and so leaves no wait in which the timer
    // could fire. Storing it in the fixture's pointer still lets the fixture destroy it first.
    window = std::make_unique<ui::frmMain>(context, ui::MainWindowSettings{300, false});
    EXPECT_TRUE(splashShownWhileWaiting);
    // The list of top-level widgets includes hidden ones, so this proves that the splash has been
    // destroyed and not merely hidden.
    for (QWidget *widget : QApplication::topLevelWidgets())
        EXPECT_EQ(dynamic_cast<ui::frmSplash *>(widget), nullptr) << "the splash is unloaded before the tree loads";
}

TEST_F(MainWindowTest, TheDetailsPanelLiesInsideTheWindowFromTheStart) {
    ui::frmMain &main = start();
    // The same checks run for three sizes, so the trace names the stage in a failure message. The
    // panel is measured against the central widget, the area left over beside the toolbar.
    const auto expectPanelInside = [&](const char *when) {
        SCOPED_TRACE(when);
        const QWidget &panel = *main.picPrintControl();
        const QRect client = main.centralWidget()->rect();
        EXPECT_TRUE(panel.isVisible());
        EXPECT_GT(panel.height(), 0);
        EXPECT_TRUE(client.contains(panel.geometry()))
            << "panel at y " << panel.y() << ", window client " << client.height() << " high";
        // A QRect's bottom is its top plus its height minus one. With the left pane at y 0 and 300
        // high, bottom is 299 and the panel must start at 300: neither a gap nor an overlap.
        EXPECT_EQ(main.picLeft()->geometry().bottom() + 1, panel.y());
        EXPECT_GT(main.lvListView()->height(), 0);
        // Its headings read in full from the start, not "Key" squeezed into a sliver.
        const QTreeWidget &list = *main.lvListView();
        // The width needed is measured in the list's own font, so the check holds whatever font
        // the machine uses.
        EXPECT_GE(list.columnWidth(0), list.fontMetrics().horizontalAdvance(QStringLiteral("InprocServer32")));
        EXPECT_GT(list.columnWidth(1), list.columnWidth(0));
    };
    expectPanelInside("after start-up");
    // A size given while the window is hidden is laid out as it is shown, as at start-up.
    main.hide();
    // Qt holds back the resize event of a hidden widget until it is shown, so the layout has to
    // cope with a size that arrives together with the show.
    main.resize(main.width() + 40, main.height() + 60);
    main.show();
    expectPanelInside("after a size given while hidden");
    main.resize(420, main.height());
    // Lets pending resize and layout events run before the geometry is measured.
    QApplication::processEvents();
    expectPanelInside("in a narrow window");
}

TEST_F(MainWindowTest, HelpTellsTheUserWhenTheDesktopCannotShowTheManual) {
    struct Row {
        const char *name;
        const char *opener;
        bool told;
    };
    const Row rows[] = {
        {"opener shows the manual", "exit 0", false},
        {"opener finds no method", FakeDesktopOpener::NoMethod, true},
    };
    ui::frmMain &main = start();
    std::vector<std::string> told;
    // Messages go into the local list instead of onto the screen. The presenter replaced is kept
    // so that it can be put back.
    const MessagePresenter previous = setMessagePresenter([&](const UserMessage &m) { told.push_back(m.text); });
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        told.clear();
        // The fake opener lives for one pass of the loop, so each row clicks Help with its own
        // opener in place.
        const FakeDesktopOpener opener(row.opener);
        main.tbMain_ButtonClick(QStringLiteral("Help"));
        // The whole list is compared, so a second message, or one shown although the opener
        // succeeded, fails as well.
        const Texts expected =
            row.told ? Texts{"There is no program to show the help file " + ui::helpFilePath() + "."} : Texts{};
        EXPECT_EQ(told, expected);
    }
    // The test's presenter refers to a local vector, so it must not stay installed after the test
    // returns.
    setMessagePresenter(previous);
}

TEST_F(MainWindowTest, CommandsAndMenusCarryTheirCaptionsShortcutsAndTooltips) {
    ui::frmMain &main = start();
    const std::vector<std::tuple<const char *, const char *, const char *>> buttons = {
        {"Refresh", "&Refresh", "Refresh object list"},
        {"UncheckAll", "&Uncheck", "Deselect all treeview nodes"},
        {"Options", "&Options", "Setup options"},
        {"Export", "&Export", "Export output"},
        {"Print", "&Print", "Print selected objects"},
        {"Preview", "P&review", "Preview selected objects"},
        {"Help", "&Help", "Help"}};
    QStringList order;
    // The order is read from the toolbar itself, because the loop below finds each button by its
    // key and would pass in any order.
    for (QAction *action : main.tbMain()->actions())
        if (!action->isSeparator()) order << action->objectName();
    EXPECT_EQ(order, (QStringList{"Refresh", "UncheckAll", "Options", "Export", "Print", "Preview", "Help"}));
    for (const auto &[key, caption, tooltip] : buttons) {
        QAction *button = main.toolbarButton(QString::fromLatin1(key));
        EXPECT_EQ(button->text(), QString::fromLatin1(caption));
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(tooltip));
        EXPECT_FALSE(button->icon().isNull()) << key;
    }
    EXPECT_EQ(main.fileMenuEntry(0)->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(main.fileMenuEntry(2)->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
    // Print and Refresh are compared with Qt's standard keys, not with written-out ones, since
    // their bindings differ between platforms.
    EXPECT_EQ(main.fileMenuEntry(3)->shortcut(), QKeySequence(QKeySequence::Print));
    EXPECT_EQ(main.fileMenuEntry(9)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    EXPECT_EQ(main.treeMenuEntry(6)->shortcut(), QKeySequence(QKeySequence::Refresh));
    // The indexes have gaps: 8 gives null although 9 is an entry. Code that walks the menu by
    // index must expect a null.
    EXPECT_EQ(main.fileMenuEntry(8), nullptr);
    EXPECT_EQ(main.fileMenuEntry(9)->text(), QStringLiteral("E&xit"));
    EXPECT_TRUE(main.treeMenuEntry(3)->isSeparator());
    EXPECT_EQ(main.helpMenuEntry(9)->text(), QStringLiteral("&About Quillmark..."));
}

TEST_F(MainWindowTest, BranchesFillOnceOnFirstOpeningAndRefreshEmptiesThem) {
    start();
    // A first start has already opened this branch, so the call changes nothing then. It states
    // what the checks below depend on.
    item("TypeLibraries").setExpanded(true);
    // The two registrations of one name show their versions and files.
    EXPECT_EQ(childTexts("TypeLibraries"), (Texts{"Beta Library (1.0, helpstrings.tlb)",
                                                  "Beta Library (2.0, helpstrings.tlb)", "Omega Prototypes"}));
    // The key follows the registry order and not the position on screen: A's identifier sorts
    // before B's, so Omega Prototypes is row 1 although it is listed last.
    EXPECT_EQ(item("TypeLibraries.1").text(0), QStringLiteral("Omega Prototypes")) << "sorted, keyed by row";

    // Opening it again does not read the registry again.
    registerLibrary("{0000000D-0000-0000-0000-000000000000}", "1.0", "Delta", fixture("helpstrings.tlb"));
    item("TypeLibraries").setExpanded(false);
    item("TypeLibraries").setExpanded(true);
    // Four libraries are registered by now, but the branch still holds the three read at its first
    // opening.
    EXPECT_EQ(childTexts("TypeLibraries").size(), 3u);

    item("Controls").setExpanded(true);
    EXPECT_EQ(childTexts("Controls"), Texts{"Gauge Control"});
    EXPECT_EQ(window->statusText(), QString());
    EXPECT_FALSE(window->lblPleaseWait()->isVisible());

    window->tbMain_ButtonClick(QStringLiteral("Refresh"));
    // Refresh puts the placeholder back as the only child, which makes the next opening read the
    // registry again. That reading finds Delta too, hence four children below.
    EXPECT_EQ(childTexts("TypeLibraries"), Texts{" Please Wait"});
    item("TypeLibraries").setExpanded(true);
    EXPECT_EQ(childTexts("TypeLibraries").size(), 4u);
    EXPECT_TRUE(log.reports.empty());
}

TEST_F(MainWindowTest, TicksReachTheModelAndUncheckAllClearsThem) {
    start();
    item("TypeLibraries").setExpanded(true);
    item("TypeLibraries.1").setCheckState(0, Qt::Checked);
    // The branch is ticked after its first child, so that passing a tick down to the children
    // would show on row 2, which the test never ticks itself.
    item("TypeLibraries").setCheckState(0, Qt::Checked);
    EXPECT_TRUE(nodes.Item("TypeLibraries.1")->checked);
    EXPECT_FALSE(nodes.Item("TypeLibraries.2")->checked) << "ticking a branch ticks no child";

    window->tbMain_ButtonClick(QStringLiteral("UncheckAll"));
    // Unchecking has to reach both sides: the node model that the commands work from and the tick
    // shown in the tree.
    EXPECT_FALSE(nodes.Item("TypeLibraries.1")->checked);
    EXPECT_FALSE(nodes.Item("TypeLibraries")->checked);
    EXPECT_EQ(item("TypeLibraries.1").checkState(0), Qt::Unchecked);
}

TEST_F(MainWindowTest, DetailsListShowsTheRegistrationOfTheClickedComponent) {
    ui::frmMain &main = start();
    // Both branches must be filled before their children are looked up, as item() throws for a key
    // that is not in the tree.
    item("Controls").setExpanded(true);
    item("TypeLibraries").setExpanded(true);
    QTreeWidget &list = *main.lvListView();

    main.trwObjects()->setCurrentItem(&item("Controls.1"));
    EXPECT_EQ(main.lblObjectName()->text(), QStringLiteral("Gauge Control - Details"));
    // The path was registered with blanks on both sides and is shown trimmed. The last row joins
    // the names of the two marker subkeys, Control and Programmable.
    EXPECT_EQ(rowsOf(list), (Rows{{"InprocServer32", "/opt/gauge.ocx"},
                                  {"Version", "2.1"},
                                  {"CLSID", ControlId},
                                  {"Attributes", "Control, Programmable"}}));
    EXPECT_EQ(list.headerItem()->text(0), QStringLiteral("Keyword"));
    EXPECT_EQ(list.headerItem()->text(1), QStringLiteral("Value"));

    // Row 3 is B's second registration, so the version must be 2.0. Rows 2 and 3 share name, file
    // and identifier, and the version alone tells them apart.
    main.trwObjects()->setCurrentItem(&item("TypeLibraries.3"));
    EXPECT_EQ(rowsOf(list), (Rows{{"File", fixture("helpstrings.tlb")}, {"Version", "2.0"}, {"CLSID", LibraryB}}));

    // A branch empties the list and keeps the heading.
    main.trwObjects()->setCurrentItem(&item("Controls"));
    EXPECT_TRUE(rowsOf(list).empty());
    EXPECT_EQ(list.columnCount(), 2);
    // The heading still names the library selected before, because choosing a branch does not
    // touch it.
    EXPECT_EQ(main.lblObjectName()->text(), QStringLiteral("Beta Library - Details"));
}

TEST_F(MainWindowTest, PreviewOfATickedLibraryWritesPagesAndGivesTheWindowBack) {
    ui::frmMain &main = start();
    item("TypeLibraries").setExpanded(true);
    // Without a tick, and with the file box empty, the run would be refused before its first page.
    item("TypeLibraries.1").setCheckState(0, Qt::Checked);

    main.tbMain_ButtonClick(QStringLiteral("Preview"));
    EXPECT_GT(surfaces.preview().PageCount(), 1);
    EXPECT_TRUE(preview.visible);
    EXPECT_TRUE(main.isEnabled());
    EXPECT_TRUE(main.tbMain()->isEnabled());
    // The streamed text is evaluated only when the expectation fails, which means there is at
    // least one report, so front() is not called on an empty list.
    EXPECT_TRUE(log.reports.empty()) << log.reports.front().description;
}

TEST_F(MainWindowTest, EnterInTheFileNameBoxPreviewsTheFile) {
    ui::frmMain &main = start();
    // Nothing is ticked here, so the pages can come only from the file named in the box.
    main.txtFile()->setText(QString::fromStdString(fixture("prototypes.tlb")));
    QTest::keyClick(main.txtFile(), Qt::Key_Return);
    EXPECT_GT(surfaces.preview().PageCount(), 1);
    EXPECT_TRUE(preview.visible);
    EXPECT_TRUE(log.reports.empty()) << log.reports.front().description;
}

// A run that cannot succeed is refused before its first page, with a message saying why. The run
// that may start comes last, as the rows before it look for a surface without pages.
TEST_F(MainWindowTest, ARunThatCannotSucceedIsRefusedBeforeItStarts) {
    // Lies inside the test registry's own folder. The subfolder "missing" is deliberately not
    // created, as one row needs a path whose parent does not exist.
    const std::filesystem::path folder = registry.folder() / "exports";
    std::filesystem::create_directory(folder);
    // One run: the state to set up, the command to click and the start of the message expected.
    // The last two members have defaults, so most rows can leave them out.
    struct Row {
        const char *name;
        bool tick;
        std::string exportFile;
        const char *command;
        std::string toldBeginning; // "" when the run starts
        bool needsNoPrinter = false;
        std::string fileBox = {};
    };
    const Row rows[] = {
        {"nothing ticked", false, "", "Preview", output::NothingToDocumentMessage},
        {"export into a missing folder", true, (folder / "missing" / "doc.rtf").string(), "Preview",
         "The folder " + (folder / "missing").string() + " does not exist"},
        {"export onto a folder", true, folder.string(), "Preview",
         "The export file " + folder.string() + " is a folder"},
        // Asked whether to print to a PDF file instead, the test's question answers No.
        {"print without a printer", true, "", "Print", "No printer is installed. Print the document to a PDF file",
         true},
        {"a File Name box naming no file", false, "", "Preview",
         "The file " + (folder / "nosuch.tlb").string() + " named in the File Name box does not exist", false,
         (folder / "nosuch.tlb").string()},
        {"export into a folder that exists", true, (folder / "doc.rtf").string(), "Preview", ""},
    };
    ui::frmMain &main = start();
    options::Options().ViewExportedFile = false; // start-up has loaded the options
    item("TypeLibraries").setExpanded(true);
    std::vector<UserMessage> told;
    const MessagePresenter previous = setMessagePresenter([&](const UserMessage &m) { told.push_back(m); });
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Where a printer is installed this run would not be refused, so the row is skipped there.
        if (row.needsNoPrinter && output::anyPrinterInstalled()) continue;
        told.clear();
        // Set in both directions, since the window is shared by all rows and a tick from the row
        // before would otherwise remain.
        item("TypeLibraries.1").setCheckState(0, row.tick ? Qt::Checked : Qt::Unchecked);
        output::run().ExportFileName = row.exportFile;
        main.txtFile()->setText(QString::fromStdString(row.fileBox));
        main.tbMain_ButtonClick(QString::fromLatin1(row.command));
        if (row.toldBeginning.empty()) {
            EXPECT_TRUE(told.empty()) << told.front().text;
            EXPECT_GT(surfaces.preview().PageCount(), 0);
            continue;
        }
        // Ends the test here when no message came, before front() is called on an empty list.
        ASSERT_EQ(told.size(), 1u);
        // Searching backwards from position 0 can match only at 0, so this tests how the message
        // begins and leaves the rest of its wording free.
        EXPECT_EQ(told.front().text.rfind(row.toldBeginning, 0), 0u) << told.front().text;
        EXPECT_EQ(surfaces.preview().PageCount(), 0) << "no page is written";
        EXPECT_FALSE(preview.visible);
        // A refused run also clears the export file name, so the name does not carry over into a
        // later run.
        EXPECT_EQ(output::run().ExportFileName, "");
        EXPECT_TRUE(main.isEnabled());
    }
    setMessagePresenter(previous);
}

TEST_F(MainWindowTest, ExportRunsThroughTheExportDialogWithTheFileBox) {
    ui::frmMain &main = start();
    main.txtFile()->setText(QString::fromStdString(fixture("prototypes.tlb")));
    // The fixture's export dialog calls back with true at once, so this single click goes through
    // the dialog and the whole run.
    main.tbMain_ButtonClick(QStringLiteral("Export"));
    EXPECT_EQ(calls, (Texts{"loadOptionsDialog", "showExportDialog"}));
    EXPECT_GT(surfaces.preview().PageCount(), 1) << "the file box alone is documented";
    EXPECT_TRUE(main.isEnabled());
    EXPECT_EQ(exportDocumentName, "prototypes") << "the export is named after what it documents";

    // A ticked component is documented before the file box, and names the export.
    item("TypeLibraries").setExpanded(true);
    item("TypeLibraries.1").setCheckState(0, Qt::Checked);
    main.tbMain_ButtonClick(QStringLiteral("Export"));
    // The box still names prototypes.tlb, the same file that is registered as Omega Prototypes.
    // The name shows which source won: the registered name, not the file's stem "prototypes".
    EXPECT_EQ(exportDocumentName, "Omega Prototypes");
}

TEST_F(MainWindowTest, AFailingCommandIsReportedAndLeavesTheToolbarEnabled) {
    ui::frmMain &main = start();
    // Thrown from within the dialog callback, so it passes through the fixture's lambda into the
    // window's command, which has to catch and report it.
    onShowOptionsDialog = [] { throw Failure(5, "Invalid procedure call or argument"); };
    main.tbMain_ButtonClick(QStringLiteral("Options"));
    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_EQ(log.reports[0].module, "frmMain");
    // The report names the command's own procedure, not the callback that threw, while the number
    // comes unchanged from the failure.
    EXPECT_EQ(log.reports[0].procedure, "DoOptions");
    EXPECT_EQ(log.reports[0].number, 5);
    EXPECT_TRUE(main.tbMain()->isEnabled());
    EXPECT_TRUE(main.isEnabled());
}

// Answers the next file dialog from inside its loop.
void answerFileDialog(std::function<void(QFileDialog &)> answer) {
    // A modal dialog blocks its caller, so the answer is queued first and runs once the dialog's
    // own event loop starts. Call this before opening the dialog. The callback is moved into the
    // timer because this function returns before it is used.
    QTimer::singleShot(0, [answer = std::move(answer)] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        answer(*dialog);
    });
}

TEST_F(MainWindowTest, OpenDialogOffersComponentFilesAndCancellingKeepsTheFileBox) {
    ui::frmMain &main = start();
    main.txtFile()->setText(QStringLiteral("kept.tlb"));
    QStringList filters;
    QString selected;
    answerFileDialog([&](QFileDialog &dialog) {
        // Read while the dialog is open and copied into locals, to be checked after it has closed.
        filters = dialog.nameFilters();
        selected = dialog.selectedNameFilter();
        dialog.reject();
    });
    main.mnuFileArray_Click(0);
    EXPECT_EQ(main.txtFile()->text(), QStringLiteral("kept.tlb"));
    EXPECT_EQ(filters.size(), 6);
    // The filter chosen at first is not the first in the list, so both are checked.
    EXPECT_EQ(selected, QStringLiteral("ActiveX Controls (*.OCX)"));
    EXPECT_EQ(filters.value(0), QStringLiteral("ActiveX Files (*.OCX *.DLL *.TLB *.OLB *.EXE)"));
    EXPECT_EQ(filters.value(5), QStringLiteral("All Files (*)"));
    // After start-up the title read "Quillmark 0.1"; using the open command leaves it without the
    // number.
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Quillmark"));
    EXPECT_TRUE(log.reports.empty());

    const std::string chosen = fixture("prototypes.tlb");
    answerFileDialog([&](QFileDialog &dialog) {
        dialog.selectFile(QString::fromStdString(chosen));
        // QFileDialog's accept is protected, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    // The button beside the box opens the same kind of dialog as the menu entry, and this time the
    // accepted path replaces the text.
    main.cmdFile()->click();
    EXPECT_EQ(main.txtFile()->text().toStdString(), chosen);
}

TEST_F(MainWindowTest, FirstStartTakesTheDefaultPlacementAndShutDownSavesItOnce) {
    ui::frmMain &main = start();
    const options::ScreenSize screen = options::PrimaryScreenTwips();
    ASSERT_GT(screen.width, 0);
    // Placement is kept in twips, 15 to a pixel here. The division is between integers, so 50 / 15
    // gives 3, and 2 to 4 pixels pass.
    EXPECT_NEAR(main.x(), 50 / 15, 1);
    EXPECT_NEAR(main.y(), 50 / 15, 1);
    // Compared in twips, with one pixel of tolerance. A screen 1080 pixels high has 16200 twips,
    // three quarters of which are 12150, or 810 pixels.
    EXPECT_NEAR(main.height() * 15, screen.height * 0.75, 15);

    main.setGeometry(100, 80, 640, 480);
    main.close();
    const auto saved = [](const char *name) { return options::ReadOption(PlacementKey, name, ""); };
    EXPECT_EQ(saved("Left"), std::to_string(options::Options().MainWindowLeft));
    // 640 pixels times 15 is 9600 twips, and 480 times 15 is the 7200 below.
    EXPECT_EQ(saved("Width"), "9600");
    EXPECT_EQ(saved("Height"), "7200");

    // Closing again writes nothing more.
    main.resize(320, 240);
    main.close();
    // A second save would have stored 320 times 15, which is 4800.
    EXPECT_EQ(saved("Width"), "9600");
}

TEST_F(MainWindowTest, FirstStartOpensTheLibrariesWithTheFirstOneChosen) {
    ui::frmMain &main = start();
    EXPECT_TRUE(item("TypeLibraries").isExpanded());
    // Row 2 is B's version 1.0. The choice follows the sorted order on screen; by registry order
    // it would have been row 1.
    ASSERT_EQ(main.trwObjects()->currentItem(), &item("TypeLibraries.2")) << "Beta Library, first by name";
    EXPECT_EQ(main.lblObjectName()->text(), QStringLiteral("Beta Library - Details"));
    // Closing saves the placement, and the next window then no longer counts as a first start.
    main.close();

    // Started again, the user's own choice of what is open stands.
    window.reset();
    ui::frmMain &again = start();
    EXPECT_FALSE(item("TypeLibraries").isExpanded());
    EXPECT_EQ(again.trwObjects()->currentItem(), nullptr);
}

TEST_F(MainWindowTest, APlacementSavedOnALargerScreenIsKeptOnThisOne) {
    // Saved before start(), as the placement is read during start-up. In pixels this is 4000 by
    // 3000 at 2000, 600, so the right edge would lie at 6000.
    for (const auto &[name, value] :
         {std::pair{"Top", "9000"}, {"Left", "30000"}, {"Width", "60000"}, {"Height", "45000"}})
        options::SaveOption(PlacementKey, name, value);
    ui::frmMain &main = start();
    const QRect area = main.screen()->availableGeometry();
    // The whole window must fit within the usable part of the screen, so both its position and its
    // size have to give way.
    EXPECT_TRUE(area.contains(main.geometry())) << main.x() << "," << main.y() << " " << main.width() << "x"
                                                << main.height() << " on " << area.width() << "x" << area.height();
}

TEST_F(MainWindowTest, ASavedPlacementIsRestoredToTheTwip) {
    // None of these values is a multiple of 15, so a pixel position cannot hold them. 1234 twips
    // are 82 whole pixels, which turn back into 1230.
    for (const auto &[name, value] :
         {std::pair{"Top", "1234"}, {"Left", "2345"}, {"Width", "7777"}, {"Height", "6666"}})
        options::SaveOption(PlacementKey, name, value);
    ui::frmMain &main = start();
    // The window is closed without being moved or resized, so the saved twips must come back
    // exactly and not as values recomputed from pixels.
    main.close();
    EXPECT_EQ(options::ReadOption(PlacementKey, "Top", ""), "1234");
    EXPECT_EQ(options::ReadOption(PlacementKey, "Left", ""), "2345");
    EXPECT_EQ(options::ReadOption(PlacementKey, "Width", ""), "7777");
    EXPECT_EQ(options::ReadOption(PlacementKey, "Height", ""), "6666");
}

TEST_F(MainWindowTest, AVerySmallWindowKeepsTheLastValidLayout) {
    ui::frmMain &main = start();
    main.resize(600, 500);
    QApplication::processEvents();
    // A copy, so that it still holds the layout of the roomy window after the next resize.
    const QRect tree = main.trwObjects()->geometry();
    ASSERT_GT(tree.height(), 0);
    // Sixty pixels cannot hold the toolbar, the tree and the details panel together.
    main.resize(600, 60);
    QApplication::processEvents();
    EXPECT_GE(main.picLeft()->height(), 0);
    // The tree keeps its earlier rectangle exactly: a height with no room for a layout leaves the
    // last one in place instead of squeezing it.
    EXPECT_EQ(main.trwObjects()->geometry(), tree);
    EXPECT_TRUE(log.reports.empty());
}

} // namespace

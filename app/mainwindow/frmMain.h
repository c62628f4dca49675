#pragma once
// The main window: loading it runs the program's start-up (splash, saved placement, options,
// keywords, component tree); its toolbar, menus and "..." button start every command; closing
// it saves the placement and all options and ends the program.

#include "mainwindow/ProgramContext.h"

#include <QMainWindow>

#include <array>
#include <map>
#include <string>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolBar;
class QTreeWidget;

namespace qm::ui {

struct ComponentNode;
class ComponentTreeView;

struct MainWindowSettings {
    // How long the splash window stays; tests pass 0.
    int splashMilliseconds = 3000;
    // Whether closing the window also quits the application's event loop.
    bool endProgramOnUnload = true;
};

class frmMain : public QMainWindow {
public:
    static constexpr int FormWidth = 10140, FormHeight = 9120; // twips
    static constexpr int ToolbarHeight = 570, FileStripHeight = 345, DetailsHeight = 1600;

    // Builds the window and runs the start-up, which shows it.
    explicit frmMain(ProgramContext &context, MainWindowSettings settings = {});
    ~frmMain() override;

    // The status bar's message panel; "" clears it. The flag changes nothing shown.
    void MsgBar(const QString &message, bool pauseFlag = false);
    void ConfigureControls();

    // Commands.
    void tbMain_ButtonClick(const QString &key);
    void mnuFileArray_Click(int index);
    void mnuTreeArray_Click(int index);
    void mnuHelpArray_Click(int index);
    void PreviewObjects(bool preview);
    void DoPrint();
    void DoPreview();
    void DoExport();
    void DoOptions();
    void DoHelp();
    void doSelectFile();
    void RefreshTree();

    // Controls.
    QToolBar *tbMain() const { return tbMain_; }
    QAction *toolbarButton(const QString &key) const;
    QAction *fileMenuEntry(int index) const;
    QAction *treeMenuEntry(int index) const;
    QAction *helpMenuEntry(int index) const;
    QLineEdit *txtFile() const { return txtFile_; }
    QLineEdit *txtFilter() const { return txtFilter_; }
    QLabel *lblFilterCount() const { return lblFilterCount_; }
    QPushButton *cmdFile() const { return cmdFile_; }
    ComponentTreeView *trwObjects() const { return trwObjects_; }
    QTreeWidget *lvListView() const { return lvListView_; }
    QLabel *lblObjectName() const { return lblObjectName_; }
    QLabel *lblPleaseWait() const { return lblPleaseWait_; }
    QWidget *picLeft() const { return picLeft_; }
    QWidget *picPrintControl() const { return picPrintControl_; }
    QString statusText() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void buildToolbar();
    void buildMenus();
    void buildStatusBar();

    void Form_Load();
    void Form_Resize();
    void Form_Unload();
    void restorePlacement();
    void savePlacement();
    // Moves and shrinks the window as far as needed to lie on the screen it opens on.
    void keepOnScreen();
    void openOnFirstStart();

    void buildFilter();
    // Shows only the components that hold `text`, filling the unfilled branches first.
    void applyTreeFilter(const QString &text);
    // Moves the focus to the tree, on the first component the filter left in view.
    void goToFirstMatch();

    void LoadComponentTree();
    void trwObjects_Expand(ComponentNode &node);
    void trwObjects_NodeClick(ComponentNode &node);
    void resetDetailColumns();
    void sizeDetailColumns();

    // Without a printer: asks whether to print to a PDF file and which; true when one was chosen.
    bool choosePrintFile();
    // The name of the component a run would document first ("" when there is none).
    std::string firstDocumentName() const;
    void showPleaseWait(const QString &text);
    void hidePleaseWait();
    void setBusyPointer(bool busy);

    ProgramContext &context_;
    MainWindowSettings settings_;

    QToolBar *tbMain_ = nullptr;
    std::map<QString, QAction *> buttons_;
    std::array<QAction *, 10> mnuFileArray_{};
    std::array<QAction *, 7> mnuTreeArray_{};
    std::array<QAction *, 10> mnuHelpArray_{};
    QWidget *picFile_ = nullptr;
    QLabel *lblFile_ = nullptr;
    QLineEdit *txtFile_ = nullptr;
    QPushButton *cmdFile_ = nullptr;
    QWidget *picLeft_ = nullptr;
    ComponentTreeView *trwObjects_ = nullptr;
    QLineEdit *txtFilter_ = nullptr;
    QLabel *lblFilterCount_ = nullptr;
    QLabel *lblPleaseWait_ = nullptr;
    QWidget *picPrintControl_ = nullptr;
    QLabel *lblObjectName_ = nullptr;
    QTreeWidget *lvListView_ = nullptr;
    QLabel *sbStatus_ = nullptr;
    QLabel *sbDate_ = nullptr;
    QLabel *sbTime_ = nullptr;

    bool resizing_ = false;
    bool unloaded_ = false;
    bool busyPointer_ = false;
    // A document run is under way, and the user asked to close the window during it.
    bool runInProgress_ = false;
    bool closeAfterRun_ = false;
    // No placement was saved: the program's first start.
    bool firstStart_ = false;
    // The placement as read, so that a window nobody moved saves the very twips it was given.
    struct Placement {
        int top = 0, left = 0, width = 0, height = 0;
    };
    Placement placementTwips_{};
    Placement placementPixels_{};
};

} // namespace qm::ui

#pragma once
// The preview window: the page view over the preview surface and the strip below it with the
// zoom-mode and zoom lists, the four page buttons round the page label, Print and Close. It
// shows its model (PreviewWindow), which document runs drive, and shows itself whenever a run
// makes the model visible. It owns the progress windows, which show the model's progress.
//
// Its owner, when given, is the main window: the preview is a window of its own, kept above its
// owner and out of the task bar by the window manager, but not a child widget, so that disabling
// the owner for a run leaves Cancel, zoom and paging working. Closing the preview enables, shows
// and raises the owner.

#include "output/PreviewFind.h"
#include "output/windows/ThrottledUpdate.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QToolButton;

namespace qm::output {

class PreviewWindow;
class PreviewPageView;
class frmProgress;
class frmIndexProgress;

class frmPreview : public QWidget {
public:
    explicit frmPreview(PreviewWindow &model, QWidget *owner = nullptr);
    ~frmPreview() override;
    frmPreview(const frmPreview &) = delete;
    frmPreview &operator=(const frmPreview &) = delete;

    static constexpr const char *ZoomModeNames[] = {"Percentage", "Thumbnails", "Two Pages",
                                                    "Whole Page", "Page Width", "Stretch"};
    enum PageButton : int { FirstPage = 0, PreviousPage = 1, NextPage = 2, LastPage = 3 };

    // Handlers of the controls, as a click or a choice runs them.
    void cmbZoom_Click();
    void cmbZoomMode_Click();
    void cmdPage_Click(int index);
    void cmdPrint_Click();
    void cmdClose_Click();
    // The surface's Error event.
    void Vp_Error();

    // The find bar: shows it with the focus in its box; finds the next (or previous) place
    // that holds the box's text, marks it and shows its page; hides it again.
    void showFindBar();
    void findNext(bool forward = true);
    void hideFindBar();

    // Shows what the model holds: shown or hidden at once, the controls and the page view at
    // most once a ProgressUpdateInterval while a document is written.
    void showModel();

    PreviewPageView *surfaceView;
    QWidget *buttonBar;
    QComboBox *cmbZoomMode;
    QComboBox *cmbZoom;
    std::array<QToolButton *, 4> cmdPage;
    QLabel *lblPage;
    QToolButton *cmdPrint;
    QPushButton *cmdClose;
    QWidget *findBar;
    QLineEdit *txtFind;
    QToolButton *cmdFindPrevious;
    QToolButton *cmdFindNext;
    QLabel *lblFindCount;
    frmProgress *progressWindow;
    frmIndexProgress *indexProgressWindow;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildStrip();
    void buildFindBar();
    void installKeys();
    void loadSettings();
    void installSurfaceEvents();
    void selectZoomEntry(int zoom);
    void synchroniseZoomMode();
    void afterClosing();
    bool runPrintDialog(int &firstPage, int &lastPage);
    std::unique_ptr<QPrinter> makePrinter() const;

    void stackOverOwner();

    void showControls();

    PreviewWindow &model_;
    QPointer<QWidget> owner_;
    ThrottledUpdate controls_{ProgressUpdateInterval, [this] { showControls(); }};
    // What the last print dialog chose, for the printer that prints after it.
    QString chosenPrinter_;
    QString chosenOutputFile_;
    PreviewFind find_;
};

} // namespace qm::output

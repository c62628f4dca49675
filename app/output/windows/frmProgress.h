#pragma once
// The progress window of a document run: the component, class and member being documented, a
// bar for the classes and one for the members, the page count and Cancel. It lies over the
// preview's page view and follows its model (ProgressWindow), which the run drives.

#include "output/windows/ThrottledUpdate.h"

#include <QFrame>
#include <QList>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace qm::output {

class ProgressWindow;
struct ProgressBar;

class frmProgress : public QFrame {
public:
    // Shows `model` from now on, centred over `centredOver` (a sibling of this window).
    frmProgress(ProgressWindow &model, QWidget *parent, QWidget *centredOver);
    ~frmProgress() override;
    frmProgress(const frmProgress &) = delete;
    frmProgress &operator=(const frmProgress &) = delete;

    // Shows what the model holds: shown or hidden at once, the lines and bars at most once a
    // ProgressUpdateInterval while a document is written.
    void showModel();
    // Centres the window over the widget it was given.
    void centre();
    // Puts `panel` (a child of this window) between the lines and Cancel; the window grows by its
    // height while it is shown.
    void addPanel(QWidget *panel);

    QLabel *lblComponent;
    QLabel *lblClass;
    QLabel *lblMember;
    QLabel *lblProgressPage;
    QProgressBar *pbrClass;
    QProgressBar *pbrMember;
    QPushButton *cmdAbort;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showLines();
    void fitPanels();

    ProgressWindow &model_;
    QWidget *centredOver_;
    QVBoxLayout *layout_;
    QList<QWidget *> panels_;
    ThrottledUpdate lines_{ProgressUpdateInterval, [this] { showLines(); }};
};

// Shows a model bar on a progress bar widget.
void showBar(const ProgressBar &bar, QProgressBar &widget);

} // namespace qm::output

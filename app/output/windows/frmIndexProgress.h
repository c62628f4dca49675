#pragma once
// What is shown while a chapter's index is built: the message line, the word being indexed and a
// bar. It is a panel of the progress window, shown below its lines and above its Cancel, which
// stops the index as it stops the rest of the run: a window of its own would come and go over
// that Cancel and catch the clicks meant for it. It follows its model (IndexProgressWindow).

#include "output/windows/ThrottledUpdate.h"

#include <QFrame>

class QLabel;
class QProgressBar;

namespace qm::output {

class IndexProgressWindow;

class frmIndexProgress : public QFrame {
public:
    // A panel of `progress`, hidden until the model is shown.
    frmIndexProgress(IndexProgressWindow &model, QWidget *progress);
    ~frmIndexProgress() override;
    frmIndexProgress(const frmIndexProgress &) = delete;
    frmIndexProgress &operator=(const frmIndexProgress &) = delete;

    // Shows what the model holds: shown or hidden at once, the lines and the bar at most once a
    // ProgressUpdateInterval while it stays shown (a bar repaints itself at every new value).
    void showModel();

    QLabel *lblMessage;
    QLabel *lblWord;
    QProgressBar *pbrIndex;

private:
    void showLines();

    IndexProgressWindow &model_;
    ThrottledUpdate lines_{ProgressUpdateInterval, [this] { showLines(); }};
};

} // namespace qm::output

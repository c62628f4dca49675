#pragma once
// The small tool window shown while a chapter's index is built: the banner, the message line,
// the word being indexed, a bar and Cancel. It follows its model (IndexProgressWindow).

#include "output/windows/ThrottledUpdate.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace qm::output {

class IndexProgressWindow;

class frmIndexProgress : public QWidget {
public:
    // A tool window of `owner`, centred on it whenever it appears.
    frmIndexProgress(IndexProgressWindow &model, QWidget *owner);
    ~frmIndexProgress() override;
    frmIndexProgress(const frmIndexProgress &) = delete;
    frmIndexProgress &operator=(const frmIndexProgress &) = delete;

    // Shows what the model holds: shown or hidden at once, the lines and the bar at most once a
    // ProgressUpdateInterval while it stays shown (a bar repaints itself at every new value).
    void showModel();

    QLabel *lblMessage;
    QLabel *lblWord;
    QProgressBar *pbrIndex;
    QPushButton *cmdCancel;

private:
    void showLines();

    IndexProgressWindow &model_;
    ThrottledUpdate lines_{ProgressUpdateInterval, [this] { showLines(); }};
};

} // namespace qm::output

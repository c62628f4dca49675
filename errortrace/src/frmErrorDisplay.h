#pragma once
// The error report dialog: the report of one failure, a proposed mail to the maker's support
// address with that report, "Send Email" and "Cancel". Only ShowError opens it, one instance
// per thread, reused for every report.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qm::morvida {

class frmErrorDisplay : public QDialog {
    Q_OBJECT

public:
    explicit frmErrorDisplay(QWidget *parent = nullptr);

    // ErrDetails: the report into the body, the subject from the title ShowError composed last.
    void setErrDetails(const QString &text);
    // Loading anew, for a report that follows an unload.
    void Form_Load();

private:
    void cmdSend_Click();
    void cmdCancel_Click();
    void layOut();

    QWidget *picTop_ = nullptr;
    QLabel *lblInstructions_ = nullptr;
    QLabel *lblTo_ = nullptr;
    QLineEdit *txtTo_ = nullptr;
    QLabel *lblSubject_ = nullptr;
    QLineEdit *txtSubject_ = nullptr;
    QLabel *lblMessage_ = nullptr;
    QPlainTextEdit *txtBody_ = nullptr;
    QPushButton *cmdSend_ = nullptr;
    QPushButton *cmdCancel_ = nullptr;
    QWidget *lnkWebSite_ = nullptr;
};

} // namespace qm::morvida

/*
 * Builds and drives the window that shows one error report and offers to mail it. The constructor
 * creates the widgets, places them once through layOut and sets the starting texts with Form_Load.
 * For each report the fields are reset by Form_Load, then filled by setErrDetails, and the buttons
 * either pass the fields to the desktop as a mail address or close the window. The text fields
 * themselves hold the report; no separate copy is kept.
 */
#include "frmErrorDisplay.h"

#include "LinkLabel.h"
#include "MailAddress.h"
#include "Maker.h"
#include "Report.h"

#include "qm/Twips.h"
#include "qm/com/Com.h"
#include "qm/shell/Shell.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

namespace qm::morvida {
namespace {

const QColor DarkBlue(0, 0, 128);

constexpr int FormWidth = 6390, FormHeight = 6600;

QFont designFont(const char *family, double points) {
    QFont f(QString::fromLatin1(family));
    f.setPointSizeF(points);
    return f;
}

// The folder of this library, where "Send Email" starts the mail program.
std::filesystem::path libraryFolder() {
    // Only the address matters: it lies inside this library, which lets modulePath find the
    // library's file rather than the host program's.
    static const char anchor = 0;
    return com::modulePath(&anchor).parent_path();
}

} // namespace

// CustomizeWindowHint switches off the default title bar decorations, leaving just the title and
// close button named here.
frmErrorDisplay::frmErrorDisplay(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmErrorDisplay"));
    setWindowTitle(QStringLiteral("UNEXPECTED PROGRAM ERROR"));
    // Children without a font of their own, such as the field captions and buttons, inherit this
    // one.
    setFont(designFont("MS Sans Serif", 8.25));

    picTop_ = new QWidget(this);
    picTop_->setObjectName(QStringLiteral("picTop"));
    // A plain child widget shows its parent's background unless it fills its own; without this the
    // white set below would not appear.
    picTop_->setAutoFillBackground(true);
    QPalette top = picTop_->palette();
    top.setColor(QPalette::Window, Qt::white);
    picTop_->setPalette(top);

    lblInstructions_ = new QLabel(picTop_);
    lblInstructions_->setObjectName(QStringLiteral("lblInstructions"));
    lblInstructions_->setFont(designFont("Verdana", 9.75));
    lblInstructions_->setWordWrap(true);
    lblInstructions_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblInstructions_->setAttribute(Qt::WA_TranslucentBackground);
    QPalette instructions = lblInstructions_->palette();
    instructions.setColor(QPalette::WindowText, DarkBlue);
    lblInstructions_->setPalette(instructions);

    lblTo_ = new QLabel(QStringLiteral("Send To:"), this);
    txtTo_ = new QLineEdit(QString::fromLatin1(SupportMailAddress), this);
    txtTo_->setObjectName(QStringLiteral("txtTo"));
    txtTo_->setReadOnly(true);
    txtTo_->setFont(designFont("Verdana", 9.75));

    lblSubject_ = new QLabel(QStringLiteral("Subject:"), this);
    txtSubject_ = new QLineEdit(this);
    txtSubject_->setObjectName(QStringLiteral("txtSubject"));
    txtSubject_->setReadOnly(true);
    txtSubject_->setFont(designFont("Verdana", 9));

    lblMessage_ = new QLabel(QStringLiteral("Message:"), this);
    // Unlike the address and subject, the body stays editable, so the user can add remarks before
    // sending.
    txtBody_ = new QPlainTextEdit(this);
    txtBody_->setObjectName(QStringLiteral("txtBody"));
    txtBody_->setFont(designFont("Courier New", 9));
    txtBody_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtBody_->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    cmdSend_ = new QPushButton(QStringLiteral("Send Email"), this);
    cmdSend_->setObjectName(QStringLiteral("cmdSend"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then press
    // one. With this off for both, Enter in a field sends or cancels nothing.
    cmdSend_->setAutoDefault(false);
    cmdCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel_->setAutoDefault(false);
    connect(cmdSend_, &QPushButton::clicked, this, &frmErrorDisplay::cmdSend_Click);
    connect(cmdCancel_, &QPushButton::clicked, this, &frmErrorDisplay::cmdCancel_Click);

    lnkWebSite_ = makeLinkLabel(this, QStringLiteral("Click here to visit our Web site"),
                                QString::fromLatin1(WebSiteAddress), designFont("MS Sans Serif", 9.75), DarkBlue);
    lnkWebSite_->setObjectName(QStringLiteral("lnkWebSite"));

    // Needs every widget above to exist, since it sets the geometry of each.
    layOut();
    // The instructions point at "Send Email": it has the focus, not the read-only address.
    cmdSend_->setFocus();
    Form_Load();
}

// Positions are in twips: at 96 dots per inch the form of 6390 by 6600 becomes 426 by 440 pixels.
// Fields and buttons share a right edge at 6270, for example 1170 + 5100 and 5055 + 1215, which
// leaves the same margin of 120 as on the left.
void frmErrorDisplay::layOut() {
    setFixedSize(twipsRect(*this, 0, 0, FormWidth, FormHeight).size());
    picTop_->setGeometry(twipsRect(*this, 0, 0, FormWidth, 2040));
    // Relative to picTop_, its parent, not to the form.
    lblInstructions_->setGeometry(twipsRect(*this, 120, 90, 6150, 1860));
    lblTo_->setGeometry(twipsRect(*this, 120, 2220, 1000, 255));
    txtTo_->setGeometry(twipsRect(*this, 1170, 2175, 5100, 330));
    lblSubject_->setGeometry(twipsRect(*this, 120, 2640, 1000, 255));
    txtSubject_->setGeometry(twipsRect(*this, 1170, 2595, 5100, 330));
    lblMessage_->setGeometry(twipsRect(*this, 120, 3060, 1000, 255));
    txtBody_->setGeometry(twipsRect(*this, 120, 3330, 6150, 2535));
    lnkWebSite_->setGeometry(twipsRect(*this, 120, 6075, 3600, 285));
    cmdSend_->setGeometry(twipsRect(*this, 3720, 6030, 1215, 375));
    cmdCancel_->setGeometry(twipsRect(*this, 5055, 6030, 1215, 375));
    // Runs after the size is fixed, because rect() must have its final extent. With an available
    // area of 1920 by 1040 at the origin, the centre (959, 519) minus the form's own (212, 219)
    // puts the corner at (747, 300). Without any screen the position is left alone.
    if (const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Leaves the window title and the address untouched; presentReport sets the title for each report.
void frmErrorDisplay::Form_Load() {
    // The original's two carriage returns before "Thank you.", as line breaks a label shows.
    lblInstructions_->setText(QStringLiteral(
        "An unexpected application error has occured. Please click on the Send Email button to email it to "
        "Ferrowick so that the error can be resolved in the future upgrades. Meanwhile please visit our web site "
        "to ensure that you are using the latest version of the software. \n\nThank you."));
    txtSubject_->clear();
    txtBody_->clear();
}

void frmErrorDisplay::setErrDetails(const QString &text) {
    txtBody_->setPlainText(text);
    // The subject comes from the title recorded on this thread, not from the text passed in, so
    // that title must be recorded before this call. A title "Demo version 1.2.3" gives
    // "Application Error: Demo version 1.2.3".
    txtSubject_->setText(QStringLiteral("Application Error: ") + QString::fromStdString(lastReportTitle()));
}

void frmErrorDisplay::cmdSend_Click() {
    // Reads the fields at the moment of the click, so edits to the body are included. The dialog
    // stays open afterwards and can send again.
    const std::string address = mailAddress(txtTo_->text().toStdString(), txtSubject_->text().toStdString(),
                                            txtBody_->toPlainText().toStdString());
    // No program for "mailto:" addresses is not reported: the dialog stays as it was.
    shell::openWithDesktop(address, libraryFolder());
}

// Ends the exec() in presentReport and hides the dialog without deleting it, which lets the next
// report reuse it.
void frmErrorDisplay::cmdCancel_Click() { reject(); }

} // namespace qm::morvida

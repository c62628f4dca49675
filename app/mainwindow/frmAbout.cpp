/*
 * Lays out a fixed-size dialog from measurements in twips, converted for the dialog itself, and
 * paints its background behind the controls. The constructor creates the labels, links and button
 * and then calls Form_Load, which fills in the version text, adds the banner and places the
 * dialog. The version label must therefore exist before that call. The background and the
 * separator are redrawn in every paintEvent and hold no state.
 */
#include "mainwindow/frmAbout.h"

#include "common/AppInfo.h"
#include "common/ProcedureTrace.h"
#include "mainwindow/InfoWindowParts.h"
#include "mainwindow/MakerAddresses.h"
#include "windowkit/Pictures.h"
#include "windowkit/WindowUtilities.h"

#include "qm/Twips.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#ifndef QM_VERSION_PATCH
#error "QM_VERSION_PATCH must give the program's revision number"
#endif

namespace qm::ui {

// The first part is read from AppVersion() at each call, after frmMain::Form_Load has set it at
// start-up; only the revision is compiled in here.
QString productVersionText() {
    return QStringLiteral("Version ") + QString::fromStdString(AppVersion()) + QLatin1Char('.') +
           QString::number(QM_VERSION_PATCH);
}

frmAbout::frmAbout(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmAbout"));
    setFixedSize(twipsX(*this, FormWidth), twipsY(*this, FormHeight));

    lblProductVersion_ = new QLabel(this);
    lblProductVersion_->setObjectName(QStringLiteral("lblProductVersion"));
    QFont versionFont(QStringLiteral("Tahoma"));
    versionFont.setPointSizeF(9.75);
    versionFont.setBold(true);
    lblProductVersion_->setFont(versionFont);
    QPalette palette = lblProductVersion_->palette();
    palette.setColor(QPalette::WindowText, DarkBlue);
    lblProductVersion_->setPalette(palette);
    lblProductVersion_->setAlignment(Qt::AlignCenter);
    lblProductVersion_->setGeometry(twipsRect(*this, 0, 780, FormWidth, 330));

    auto *lblPurpose = new QLabel(QStringLiteral("COM type library documenter"), this);
    lblPurpose->setAlignment(Qt::AlignCenter);
    lblPurpose->setGeometry(twipsRect(*this, 0, 1110, FormWidth, 285));

    addHeading(*this, QStringLiteral("Internet"), DarkRed, 1700);
    addLink(*this, QString::fromLatin1(MakerWebAddress), QString::fromLatin1(MakerWebAddress), 1980);
    addHeading(*this, QStringLiteral("Email"), DarkRed, 2500);
    addLink(*this, QString::fromLatin1(SupportMailAddress),
            QStringLiteral("mailto:") + QString::fromLatin1(SupportMailAddress), 2780);

    cmdOK_ = new QPushButton(QStringLiteral("OK"), this);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdOK_->setDefault(true);
    // Equal margins on both sides: (3735 - 1215) / 2 gives 1260 twips to the left and leaves 1260
    // to the right.
    cmdOK_->setGeometry(twipsRect(*this, (FormWidth - 1215) / 2, 3780, 1215, 375));
    connect(cmdOK_, &QPushButton::clicked, this, &QDialog::accept);
    Form_Load();
}

void frmAbout::Form_Load() {
    ProcedureTrace trace("frmAbout", "Form_Load");
    runReported(trace, [&] {
        placeBanner(*this);
        lblProductVersion_->setText(productVersionText());
        ShowCaption(*this);
        // Without a screen the pointer is null and the dialog keeps its position. Subtracting the
        // dialog's own centre turns the screen's centre into a top left corner.
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        BringToForeground(this);
        AddSystemMenu(*this);
    });
}

void frmAbout::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // Child widgets paint after their parent, so the labels and the button stay on top of this
    // picture.
    painter.drawPixmap(0, 0, pictures::formBackground(size()));
    // The white separator line over the OK button, with a shadow under it.
    const int y = twipsY(*this, 3600);
    // The grey line goes to y and the white one directly below it; both stop 150 twips short of
    // the edges.
    painter.setPen(QColor(0xa0, 0xae, 0xc0));
    painter.drawLine(twipsX(*this, 150), y, width() - twipsX(*this, 150), y);
    painter.setPen(Qt::white);
    painter.drawLine(twipsX(*this, 150), y + 1, width() - twipsX(*this, 150), y + 1);
}

} // namespace qm::ui

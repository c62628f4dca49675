// Opening, OK and Cancel: what reaches the store, the page the dialog opens on, Enter, and the
// keyboard order of the page in front.

#include "DialogFixture.h"

#include "options/windows/OptionsDialog.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

namespace qm::testing {
namespace {

using options::Options;

// Each test drives the fixture's dialog through its widgets, found by object name, and then
// compares the dialog's result, the live Options() values and the stored settings. A change
// reaches Options() as soon as the control changes, while the store is written only when OK is
// clicked. "(none)" is the answer expected for an option that has not been saved. The last test
// drops the fixture's dialog and goes through the load and show functions instead.
TEST_F(DialogTest, CancelKeepsTheChangesButSavesNothing) {
    control<QComboBox>("cmbBorders").setCurrentIndex(0);
    edit("txtcolumns").setValue(4);
    control<QPushButton>("cmdCancel").click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(Options().PageBorder, 0) << "in force for the rest of the run";
    EXPECT_EQ(Options().Columns, 4);
    EXPECT_EQ(stored("Page Border"), "(none)");
    EXPECT_EQ(stored("Columns"), "(none)");
}

TEST_F(DialogTest, OkSavesEveryOption) {
    control<QComboBox>("cmbBorders").setCurrentIndex(0);
    edit("txtcolumns").setValue(4);
    control<QRadioButton>("optPrintQuality(1)").click();
    control<QPushButton>("cmdOK").click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(stored("Page Border"), "0");
    EXPECT_EQ(stored("Columns"), "4");
    EXPECT_EQ(stored("Print Quality"), "-1");
    // Nothing in this test touched the measuring system, so finding it stored shows that OK writes
    // unchanged options too.
    EXPECT_EQ(options::ReadOption(options::OptionsKey + "\\Margins", "Measuring System", "(none)"), "in");
}

TEST_F(DialogTest, EnterActsAsCancel) {
    showActive();
    edit("txtcolumns").setFocus();
    edit("txtcolumns").setValue(3);
    // The key goes to the edit, not to a button, so the dialog has to close although an edit has
    // the focus.
    QTest::keyClick(&edit("txtcolumns"), Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(stored("Columns"), "(none)");
}

TEST_F(DialogTest, OpensOnPageLayoutWithTheFocusOnBorders) {
    // Page 2 is left in front before hiding, so page 0 afterwards can only come from showing the
    // dialog again.
    control<QTabWidget>("tbMain").setCurrentIndex(2);
    dialog->hide();
    showActive();
    EXPECT_EQ(control<QTabWidget>("tbMain").currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), &control<QComboBox>("cmbBorders"));
}

TEST_F(DialogTest, TabOrderFollowsThePageInFrontAndFocusesTheTickedOption) {
    showActive();
    control<QRadioButton>("optPrintQuality(3)").click();
    // click() does not move the focus, so it is the page change that must find the ticked button.
    control<QTabWidget>("tbMain").setCurrentIndex(3);
    EXPECT_EQ(QApplication::focusWidget(), &control<QRadioButton>("optPrintQuality(3)"));

    control<QTabWidget>("tbMain").setCurrentIndex(0);
    QWidget *expected[] = {&control<QComboBox>("cmbBorders"), &edit("txtcolumns"),
                           &control<QComboBox>("cboMeasuringSystem"), &edit("txtMargins(0)")};
    for (QWidget *widget : expected) {
        QWidget *focus = QApplication::focusWidget();
        // The focus may sit on a child inside the control, hence the ancestor check.
        EXPECT_TRUE(focus == widget || widget->isAncestorOf(focus)) << widget->objectName().toStdString();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
}

TEST_F(DialogTest, ShowOptionsDialogLoadsShowsAndUnloads) {
    dialog.reset();
    options::windows::loadOptionsDialog();
    options::windows::frmOptions *loaded = options::windows::loadedOptionsDialog();
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->isVisible()) << "loaded hidden";
    EXPECT_EQ(loaded->samplePagesDrawn(), 1);

    // Queued before the call below, which returns only after the dialog has closed. The lambda
    // runs while the dialog is up and clicks Cancel; without it the test would wait for a user.
    QTimer::singleShot(0, [] {
        if (options::windows::frmOptions *shown = options::windows::loadedOptionsDialog()) {
            EXPECT_TRUE(shown->isVisible());
            EXPECT_EQ(shown->samplePagesDrawn(), 1) << "showing does not redraw";
            shown->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
        }
    });
    options::windows::showOptionsDialog(nullptr);
    EXPECT_EQ(options::windows::loadedOptionsDialog(), nullptr);
}

} // namespace
} // namespace qm::testing

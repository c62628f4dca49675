// The report dialog as ShowError opens it from the registered library, driven on the offscreen
// platform with the dialog forced (QUILLMARK_ERROR_REPORT=dialog); mail addresses are caught
// where the desktop would get them.

#include "ErrorTraceFixture.h"

#include "MailAddress.h"
#include "Maker.h"

#include "qm/shell/Shell.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>

namespace qm::morvida::testing {
namespace {

class ReportDialog : public ErrorTraceFixture {
protected:
    // The QApplication must exist before ShowError builds a widget. The variable is needed because
    // the offscreen platform would otherwise send the report to standard error.
    void SetUp() override {
        application();
        setenv("QUILLMARK_ERROR_REPORT", "dialog", 1);
        // The handler captures this fixture, so TearDown has to put the earlier one back before
        // the fixture is destroyed.
        previousHandler_ = shell::setOpenHandler([this](const std::string &address) {
            opened.push_back(address);
            return true;
        });
    }
    void TearDown() override {
        unsetenv("QUILLMARK_ERROR_REPORT");
        shell::setOpenHandler(previousHandler_);
        record->clear();
    }

    // Reports `number` through a new object with the fixture's application `title` parts and
    // runs `act` on the dialog while it is shown; `act` closes it. A dialog left open is closed
    // after a few seconds, so a failing test does not hang.
    void report(std::int32_t number, const std::function<void(QDialog &)> &act) {
        // ShowError does not return until the dialog closes, so everything done to the dialog is
        // queued beforehand and runs from the dialog's own event loop.
        auto trace = newTrace();
        enter(*trace);
        record->raise(number, "test", "Failure " + std::to_string(number));
        bool acted = false;
        // A zero timer fires at the first turn of an event loop, which here is the one of the
        // modal dialog, so the active modal widget is the report.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            // ASSERT_NE leaves only this lambda, not the test. `acted` then stays false and the
            // check after ShowError fails as well.
            ASSERT_NE(dialog, nullptr) << "no modal dialog is shown";
            shownDialogs.push_back(dialog);
            acted = true;
            act(*dialog);
        });
        // Lives on the stack, so it stops when the function returns and cannot close the dialog of
        // a later report.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            if (QWidget *open = QApplication::activeModalWidget()) open->close();
        });
        guard.start(5000);
        ERROR_SEVERITY severity = ES_WARNING;
        EXPECT_EQ(trace->ShowError(&severity), com::S_OK);
        EXPECT_TRUE(acted) << "ShowError returned before the dialog was shown";
        // Must precede the end of `trace`: its release would report the pending error again and
        // open a dialog that no queued action closes.
        record->clear();
    }

    // Looks the widget up by object name and type together, so a control that was renamed or
    // changed to another class is reported by name instead of being used through a null pointer.
    template <class Widget>
    static Widget &control(QDialog &dialog, const char *name) {
        auto *widget = dialog.findChild<Widget *>(QString::fromLatin1(name));
        if (!widget) throw std::runtime_error(std::string("no control ") + name);
        return *widget;
    }

    // The press and release are delivered before the call returns, so the next statement already
    // sees what the button did.
    static void click(QDialog &dialog, const char *button) {
        QTest::mouseClick(&control<QPushButton>(dialog, button), Qt::LeftButton);
    }

    std::vector<std::string> opened;
    // Kept after the dialog is closed, to test its visibility and to compare addresses between
    // reports. This relies on the library hiding the dialog rather than deleting it.
    std::vector<QDialog *> shownDialogs;

private:
    shell::OpenHandler previousHandler_;
};

// A twip is 1/1440 inch. At 96 dots per inch the 6390 by 6600 of the dialog give 426 by 440
// pixels; both axes are converted with their own resolution.
int twips(int value, int dotsPerInch) { return static_cast<int>(std::nearbyint(value * dotsPerInch / 1440.0)); }

// All checks run while the dialog is open, and the final click on cmdCancel is what lets ShowError
// return.
TEST_F(ReportDialog, ShowsTheReportUnderItsTitleWithTheProposedMail) {
    report(13, [&](QDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Quillmark version 1.2.3");
        EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_FALSE(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_EQ(dialog.size(), QSize(twips(6390, dialog.logicalDpiX()), twips(6600, dialog.logicalDpiY())));

        const auto &to = control<QLineEdit>(dialog, "txtTo");
        const auto &subject = control<QLineEdit>(dialog, "txtSubject");
        const auto &body = control<QPlainTextEdit>(dialog, "txtBody");
        EXPECT_EQ(to.text().toStdString(), SupportMailAddress);
        EXPECT_TRUE(to.isReadOnly());
        EXPECT_EQ(subject.text().toStdString(), "Application Error: Quillmark version 1.2.3");
        EXPECT_TRUE(subject.isReadOnly());
        EXPECT_FALSE(body.isReadOnly());
        const std::string text = body.toPlainText().toStdString();
        // The 50 characters are 19 for the number line, 27 for the description line, one for the
        // blank line and the first three of "Application", each line counted with its line feed.
        EXPECT_EQ(text.substr(0, 50), "Error Number  : 13\nDescription   : Failure 13\n\nApp");
        EXPECT_EQ(control<QLabel>(dialog, "lblInstructions").text().toStdString().substr(0, 45),
                  "An unexpected application error has occured. ");
        click(dialog, "cmdCancel");
    });
    EXPECT_FALSE(shownDialogs.front()->isVisible());
}

// The first dialog is closed by its window and the second by its button, and the same object must
// serve both times.
TEST_F(ReportDialog, SecondReportReusesTheDialogAndShowsOnlyItself) {
    report(5, [&](QDialog &dialog) { dialog.close(); });
    // enter() passes whatever `app` holds at that moment, so the second report gets another name
    // and version, and a subject kept from the first would show.
    app = com::ApplicationInfo::create({"Other", 4, 0, 1, "Other", "/opt"});
    report(6, [&](QDialog &dialog) {
        const std::string body = control<QPlainTextEdit>(dialog, "txtBody").toPlainText().toStdString();
        EXPECT_EQ(body.find("Failure 5"), std::string::npos) << body;
        EXPECT_NE(body.find("Error Number  : 6\n"), std::string::npos) << body;
        EXPECT_EQ(control<QLineEdit>(dialog, "txtSubject").text().toStdString(),
                  "Application Error: Other version 4.0.1");
        click(dialog, "cmdCancel");
    });
    ASSERT_EQ(shownDialogs.size(), 2u);
    // Equal addresses alone could come from memory used again, but the first dialog is still
    // expected to exist, merely hidden.
    EXPECT_EQ(shownDialogs[0], shownDialogs[1]);
}

TEST_F(ReportDialog, SendEmailSendsTheBodyAsEditedEveryTimeItIsPressed) {
    report(7, [&](QDialog &dialog) {
        // Replaces the whole proposed text with characters that are special in an address, so the
        // mail must be composed from the edit field at the time of the click.
        control<QPlainTextEdit>(dialog, "txtBody").setPlainText("It failed & I clicked #2?\nThen 100%.");
        click(dialog, "cmdSend");
        click(dialog, "cmdSend");
        EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open after sending";
        click(dialog, "cmdCancel");
    });
    // Built by the same function the dialog is expected to use, so the comparison proves which
    // recipient, subject and body went in. The two searches below compare with encoded text
    // written out by hand and do not depend on that function being right.
    const std::string expected = mailAddress(SupportMailAddress, "Application Error: Quillmark version 1.2.3",
                                             "It failed & I clicked #2?\nThen 100%.");
    EXPECT_EQ(opened, (std::vector<std::string>{expected, expected}));
    EXPECT_NE(expected.find("&body=Technical%20Support%2C%0A%0A"), std::string::npos);
    EXPECT_NE(expected.find("It%20failed%20%26%20I%20clicked%20%232%3F%0AThen%20100%25."), std::string::npos)
        << expected;
}

TEST_F(ReportDialog, LinkOpensTheMakersWebSite) {
    report(8, [&](QDialog &dialog) {
        auto &link = control<QWidget>(dialog, "lnkWebSite");
        // Clicks 8 pixels from the left edge at half height; without a position the click would go
        // to the middle of the widget.
        QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(8, link.height() / 2));
        click(dialog, "cmdCancel");
    });
    EXPECT_EQ(opened, (std::vector<std::string>{WebSiteAddress}));
}

struct OutputRow {
    const char *name;
    const char *forced; // QUILLMARK_ERROR_REPORT, null: unset
    bool dialog;
};

void PrintTo(const OutputRow &row, std::ostream *out) { *out << row.name; }

// Inherits the set-up that forces the dialog, so each row has to set or remove the variable
// itself. TearDown removes it again.
class ReportOutputCases : public ReportDialog, public ::testing::WithParamInterface<OutputRow> {};

TEST_P(ReportOutputCases, DialogOnlyWhereAPersonCanSeeIt) {
    const OutputRow &row = GetParam();
    if (row.forced) {
        setenv("QUILLMARK_ERROR_REPORT", row.forced, 1);
    } else {
        unsetenv("QUILLMARK_ERROR_REPORT");
    }
    auto trace = newTrace();
    enter(*trace);
    record->raise(9, "test", "Failure 9");
    bool dialogShown = false;
    // Does nothing but close a dialog if there is one. Where the report goes to standard error,
    // ShowError runs no event loop and this stays queued.
    QTimer::singleShot(0, [&] {
        if (QWidget *open = QApplication::activeModalWidget()) {
            dialogShown = true;
            open->close();
        }
    });
    ERROR_SEVERITY severity = ES_WARNING;
    const std::string written = standardErrorOf([&] { trace->ShowError(&severity); });
    // Runs the timer that is still waiting when no dialog came, while `dialogShown`, which it
    // refers to, is alive. Otherwise it would fire in a later test.
    QCoreApplication::processEvents();
    record->clear();
    EXPECT_EQ(dialogShown, row.dialog);
    // The report goes to exactly one place: the text is on standard error when no dialog is
    // expected and absent when one is.
    EXPECT_EQ(written.find("Error Number  : 9\n") != std::string::npos, !row.dialog) << written;
}

INSTANTIATE_TEST_SUITE_P(Rows, ReportOutputCases,
                         ::testing::Values(OutputRow{"offscreen_platform_writes_to_standard_error", nullptr, false},
                                           OutputRow{"forced_to_standard_error", "stderr", false},
                                           OutputRow{"forced_dialog", "dialog", true}),
                         [](const ::testing::TestParamInfo<OutputRow> &row) { return std::string(row.param.name); });

} // namespace
} // namespace qm::morvida::testing

// Opening an exported file: the desktop's handler when one is associated, otherwise the question
// whether to locate an application, answered by the message box presenter of the windows.

#include "FreshOptions.h"
#include "common/UserMessage.h"
#include "options/OptionModel.h"
#include "output/ExportOutput.h"
#include "output/windows/MessageBoxPresenter.h"
#include "output/windows/OpenWith.h"

#include "qm/shell/Shell.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using qm::options::Options;

// Checks how an exported file is opened by swapping the process-wide hooks for recorders and
// reading what they collected. SetUp installs the opener and the message presenter, and each test
// then picks a desktop, installs a question presenter where it wants an answer, and calls
// ViewExportedFile. TearDown has to undo the hooks because they outlive a fixture object. The two
// tests at the end do without the fixture: one is a table of gio answers, the other clicks real
// message boxes.
class OpenExportedFile : public ::testing::Test {
    qm::testing::FreshOptions options_;

protected:
    void SetUp() override {
        Options().ExportFormat = 4;
        // The setter hands back the handler it replaces, which TearDown puts back. The lambda
        // reads openerSucceeds at the time of the call, so a test can still change it after SetUp.
        previousOpen_ = qm::shell::setOpenHandler([this](const std::string &address) {
            opened.push_back(address);
            return openerSucceeds;
        });
        previousPresenter_ =
            qm::setMessagePresenter([this](const qm::UserMessage &message) { told.push_back(message); });
    }
    void TearDown() override {
        // The installed lambdas capture the fixture or locals of a test body, so none may stay in
        // place once the test is over.
        qm::shell::setOpenHandler(previousOpen_);
        qm::setMessagePresenter(previousPresenter_);
        qm::setQuestionPresenter({});
        qm::output::setOpenWithDesktop({});
    }
    // The desktop as a test sees it: `associated` answers for every file.
    void desktop(bool associated) {
        // The first function answers whether a file has an application; the second stands in for
        // the chooser and only notes the file.
        qm::output::setOpenWithDesktop({[associated](const std::string &) { return associated; },
                                        [this](const std::string &file) { chosenFor.push_back(file); }});
    }

    bool openerSucceeds = true;
    std::vector<std::string> opened;
    std::vector<std::string> chosenFor;
    std::vector<qm::UserMessage> told;

private:
    qm::shell::OpenHandler previousOpen_;
    qm::MessagePresenter previousPresenter_;
};

TEST_F(OpenExportedFile, AnAssociatedFileOpensWithTheDesktop) {
    desktop(true);
    qm::output::ViewExportedFile("/out/doc.rtf");
    EXPECT_EQ(opened, std::vector<std::string>{"/out/doc.rtf"});
    EXPECT_TRUE(chosenFor.empty());
}

TEST_F(OpenExportedFile, WithoutAnApplicationTheUserIsAskedToLocateOne) {
    QTemporaryDir folder;
    const std::string file = folder.filePath("doc.html").toStdString();
    const std::string firstPage = folder.filePath("doc1.html").toStdString();
    // The temporary QFile creates an empty doc1.html and closes it on destruction. The test
    // creates no doc.html, so the numbered first page is the file there is to find.
    QFile(QString::fromStdString(firstPage)).open(QIODevice::WriteOnly);
    Options().ExportFormat = 3;
    desktop(false);

    std::vector<qm::UserMessage> asked;
    // The first round answers No and the second Yes: two questions are asked, but one file reaches
    // the chooser.
    for (bool answer : {false, true}) {
        qm::setQuestionPresenter([&](const qm::UserMessage &question) {
            asked.push_back(question);
            return answer;
        });
        qm::output::ViewExportedFile(file);
    }
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked.front().text, "The exported file cannot be viewed as there is no application associated with "
                                  "this file type. \n\nDo you want to locate an application for viewing this file?");
    EXPECT_EQ(asked.front().icon, qm::MessageIcon::Question);
    EXPECT_EQ(chosenFor, std::vector<std::string>{firstPage}); // only after Yes, and the first page
    EXPECT_TRUE(opened.empty());
}

TEST_F(OpenExportedFile, AnOpenerThatFailsIsSaidToHaveFailedAndAnotherApplicationMayBeChosen) {
    desktop(true);
    openerSucceeds = false; // xdg-open: "no method available", exit status 3
    std::vector<qm::UserMessage> asked;
    qm::setQuestionPresenter([&](const qm::UserMessage &question) {
        asked.push_back(question);
        return true;
    });
    qm::output::ViewExportedFile("/out/doc.rtf");
    EXPECT_EQ(opened, std::vector<std::string>{"/out/doc.rtf"});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front().text, qm::output::OpenerFailedQuestion) << "not \"no application associated\"";
    EXPECT_EQ(chosenFor, std::vector<std::string>{"/out/doc.rtf"});
    // The streamed text is evaluated only if the expectation fails, and then told has an element
    // for front() to return.
    EXPECT_TRUE(told.empty()) << told.front().text;
}

TEST_F(OpenExportedFile, WithoutAScreenTheQuestionIsToldAndAnsweredNo) {
    // No question presenter is set here, so the question arrives at the message presenter and
    // counts as No.
    desktop(false);
    qm::output::ViewExportedFile("/out/doc.rtf");
    ASSERT_EQ(told.size(), 1u);
    // With 0 as the last position to try, rfind can match only at the start, which makes this a
    // prefix test.
    EXPECT_EQ(told.front().text.rfind("The exported file cannot be viewed", 0), 0u);
    EXPECT_TRUE(chosenFor.empty());
}

TEST(GioAnswer, NamesADefaultApplicationOnlyWhenItGivesOne) {
    struct Row {
        const char *answer;
        bool names;
    };
    // The first literal is split after \x9C because the "a" that follows is a hex digit and would
    // be read as part of the escape. The third row has the right opening but names nothing after
    // the colon, so it counts as no default.
    const Row rows[] = {
        {"Default application for \xE2\x80\x9C"
         "application/pdf\xE2\x80\x9D: org.gnome.Evince.desktop\n"
         "Registered applications:\n\torg.gnome.Evince.desktop\n",
         true},
        {"No default applications for \xE2\x80\x9Ctext/plain\xE2\x80\x9D\n", false},
        {"Default application for \"x/y\": \n", false},
        {"", false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(qm::output::gioNamesDefaultApplication(QString::fromUtf8(row.answer)), row.names) << row.answer;
}

TEST(MessageBoxPresenter, AsksWithYesAndNoAndTellsWithOk) {
    qm::output::installMessageBoxPresenter();
    std::optional<QMessageBox::StandardButtons> buttons;
    QString text;
    const auto answerWith = [&](QMessageBox::StandardButton button) {
        // The timer is started before the blocking call and fires in the message box's own event
        // loop. The button is captured by value because the lambda runs after answerWith has
        // returned.
        QTimer::singleShot(0, [&, button] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box) return;
            buttons = box->standardButtons();
            text = box->text();
            box->button(button)->click();
        });
    };
    answerWith(QMessageBox::Yes);
    EXPECT_TRUE(qm::askYesNo("Locate one?"));
    EXPECT_EQ(*buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(text, "Locate one?");
    answerWith(QMessageBox::No);
    EXPECT_FALSE(qm::askYesNo("Locate one?"));
    answerWith(QMessageBox::Ok);
    qm::showMessage("Printer is not responding", qm::MessageIcon::Critical);
    EXPECT_EQ(*buttons, QMessageBox::Ok);
    qm::setMessagePresenter({});
    qm::setQuestionPresenter({});
}

} // namespace

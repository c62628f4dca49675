// Print from the main window on a machine without a printer: it offers a PDF file instead, as
// the preview's print dialog does, and the document is printed into the file chosen.

#include "ProgramFixture.h"

#include "mainwindow/frmMain.h"
#include "output/RunChecks.h"

#include "qm/surface/Surface.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <filesystem>
#include <fstream>

namespace {

using namespace qm;
using namespace qm::testing;

TEST_F(ProgramFixture, PrintWithoutAPrinterGoesToAChosenPdfFile) {
    if (output::anyPrinterInstalled()) GTEST_SKIP() << "a printer is installed here";
    ui::frmMain &main = start();
    // A small library: the test is about where the pages go, not how many.
    main.txtFile()->setText(QStringLiteral(QM_SOURCE_DIR "/examples/gallery/gallery.tlb"));
    const std::filesystem::path pdf = registry.folder() / "printed.pdf";
    std::vector<std::string> asked;
    const QuestionPresenter previous = setQuestionPresenter([&](const UserMessage &question) {
        asked.push_back(question.text);
        return true;
    });
    QTimer::singleShot(0, [&] {
        auto *shown = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(shown, nullptr) << "a dialog asks for the file";
        shown->selectFile(QString::fromStdString(pdf.string()));
        QMetaObject::invokeMethod(shown, "accept");
    });
    main.tbMain_ButtonClick(QStringLiteral("Print"));
    setQuestionPresenter(previous);

    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front().rfind("No printer is installed.", 0), 0u) << asked.front();
    ASSERT_TRUE(std::filesystem::exists(pdf));
    std::ifstream file(pdf, std::ios::binary);
    std::string head(5, '\0');
    file.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
    EXPECT_GT(std::filesystem::file_size(pdf), 5000u) << "pages with their fonts";
    EXPECT_TRUE(messages.empty()) << messages.front().text;
    EXPECT_TRUE(log.reports.empty()) << log.reports.front().description;
    EXPECT_TRUE(program->preview().printFileName.empty()) << "the next print asks again";
}

} // namespace

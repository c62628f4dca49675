// The print button: the real print dialog as the surface's dialog, its page range, and the
// pages that reach the printer (a PDF file here).

#include "PreviewFixture.h"

#include "output/windows/PreviewPageView.h"

#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class PrintButton : public qm::output::testing::PreviewFixture {
protected:
    void SetUp() override {
        PreviewFixture::SetUp();
        run();
        ASSERT_GE(surface.PageCount(), 3);
        surface.setPrinterFactory([this] {
            auto printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return printer;
        });
    }
    // Answers the print dialog once it is open: `range` gives the pages, none means all.
    void answerDialog(bool confirm, std::optional<std::pair<int, int>> range = std::nullopt) {
        QTimer::singleShot(0, [this, confirm, range] {
            auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
            if (!dialog) return;
            sawPages = {dialog->minPage(), dialog->maxPage()};
            // As a person does it: the range button and the two page numbers of the dialog.
            if (range) {
                auto *pages = dialog->findChild<QRadioButton *>("printRange");
                auto *from = dialog->findChild<QSpinBox *>("from");
                auto *to = dialog->findChild<QSpinBox *>("to");
                if (!pages || !from || !to) return;
                pages->click();
                from->setValue(range->first);
                to->setValue(range->second);
            }
            confirm ? dialog->accept() : dialog->reject();
        });
    }
    int printedPages() const {
        QFile file(pdf);
        if (!file.open(QIODevice::ReadOnly)) return 0;
        return static_cast<int>(file.readAll().count("/Type /Page\n") + 0);
    }

    QTemporaryDir folder;
    QString pdf = folder.filePath("printed.pdf");
    std::pair<int, int> sawPages;
};

TEST_F(PrintButton, PrintsThePagesChosenInTheDialog) {
    answerDialog(true, std::pair{2, 3});
    QTest::mouseClick(window->cmdPrint, Qt::LeftButton);
    EXPECT_EQ(sawPages, std::make_pair(1, surface.PageCount()));
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(printedPages(), 2);
    EXPECT_TRUE(window->cmdPrint->isEnabled());
    EXPECT_TRUE(window->surfaceView->isVisible());
    EXPECT_EQ(surface.AbortPageText(), "Now Printing Page %d");
}

TEST_F(PrintButton, CancelledDialogPrintsNothing) {
    answerDialog(false);
    QTest::mouseClick(window->cmdPrint, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(window->cmdPrint->isEnabled());
    EXPECT_TRUE(reports.empty());
}

} // namespace

// Pictures of the windows for a person to look at, written only when QM_SCREENSHOT_DIR names a
// folder: the preview in its zoom modes, the preview with its progress window during a run, and
// the export dialog.

#include "PreviewFixture.h"

#include "PreviewPageView.h"
#include "frmExport.h"
#include "frmProgress.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

using qm::output::PreviewPageView;

class Screenshots : public qm::output::testing::PreviewFixture {
protected:
    void SetUp() override
    {
        folder = qEnvironmentVariable("QM_SCREENSHOT_DIR");
        if (folder.isEmpty()) GTEST_SKIP() << "QM_SCREENSHOT_DIR is not set";
        PreviewFixture::SetUp();
        window->resize(1000, 760);
    }
    void save(QWidget &widget, const char *name)
    {
        EXPECT_TRUE(widget.grab().save(QDir(folder).filePath(QString::fromLatin1(name))));
    }
    void chooseZoomMode(int mode)
    {
        window->cmbZoomMode->setCurrentIndex(mode);
        window->cmbZoomMode_Click();
        QApplication::processEvents();
    }

    QString folder;
};

TEST_F(Screenshots, PreviewWindow)
{
    whileRunning([&] {
        if (window->progressWindow->lblMember->text().isEmpty() || surface.PageCount() < 2) return false;
        save(*window, "preview-progress.png");
        return true;
    });
    run();
    chooseZoomMode(PreviewPageView::WholePage);
    save(*window, "preview-whole-page.png");
    chooseZoomMode(PreviewPageView::TwoPages);
    save(*window, "preview-two-pages.png");
    chooseZoomMode(PreviewPageView::Thumbnails);
    save(*window, "preview-thumbnails.png");
    window->cmbZoom->setCurrentIndex(window->cmbZoom->findText("100%"));
    chooseZoomMode(PreviewPageView::Percentage);
    save(*window, "preview-100.png");
    qm::output::frmExport dialog(nullptr, {});
    dialog.show();
    save(dialog, "export-dialog.png");
}

} // namespace

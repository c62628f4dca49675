// The preview in its zoom modes, the preview with its progress window during a run, and the
// export dialog.

#include "PreviewFixture.h"
#include "ScreenshotFolder.h"

#include "output/windows/PreviewPageView.h"
#include "output/windows/frmExport.h"
#include "output/windows/frmProgress.h"

#include <QComboBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

using qm::output::PreviewPageView;

// Runs a preview and pictures its window, first in the middle of the run and then in four zoom
// modes, with the export dialog last. The helpers keep the steps alike: chooseZoomMode() switches
// the mode and lets events through before save() grabs the widget.
class Preview : public qm::output::testing::PreviewFixture {
protected:
    void SetUp() override {
        PreviewFixture::SetUp();
        window->resize(1000, 760);
    }
    static void save(QWidget &widget, const char *name) {
        EXPECT_TRUE(widget.grab().save(qm::screenshots::picture(QString::fromLatin1(name))));
    }
    void chooseZoomMode(int mode) {
        // The mode number doubles as the index in the combo box, so its entries must stand in the
        // order of the PreviewPageView values.
        window->cmbZoomMode->setCurrentIndex(mode);
        window->cmbZoomMode_Click();
        QApplication::processEvents();
    }
};

TEST_F(Preview, ZoomModesProgressAndExportDialog) {
    // Set up before run(), since the picture needs a run in progress. It is put off until the
    // progress window names a member and two pages exist.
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

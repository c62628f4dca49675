// The index progress is a panel of the progress window: the window grows by the panel's height
// as it appears, and the bar, which starts after the panel has appeared, finds its room there.

#include "PreviewFixture.h"

#include "output/ProgressWindow.h"
#include "output/windows/frmIndexProgress.h"
#include "output/windows/frmProgress.h"

#include <QApplication>
#include <QProgressBar>

namespace {

using namespace qm;
using namespace qm::output::testing;

TEST_F(PreviewFixture, TheIndexPanelHasRoomForItsBarFromTheMomentItAppears) {
    preview.Show();
    output::frmProgress &progress = *window->progressWindow;
    output::frmIndexProgress &panel = *window->indexProgressWindow;
    preview.progress.Load();
    const int alone = progress.height();

    preview.indexProgress.Show();
    preview.indexProgress.setMessage("Generating Index");
    panel.showModel();
    QApplication::processEvents();
    const int withPanel = progress.height();
    EXPECT_GT(withPanel, alone) << "the window grows by the panel";

    output::StartBarProgress(preview.indexProgress.bar, 40);
    preview.indexProgress.setWordLine("Indexing Value8");
    // The panel follows at most once an interval; the test needs the bar now.
    preview.indexProgress.Hide();
    preview.indexProgress.Show();
    QApplication::processEvents();
    ASSERT_TRUE(panel.pbrIndex->isVisible());
    EXPECT_EQ(progress.height(), withPanel) << "the window keeps its size as the bar starts";
    EXPECT_GE(panel.pbrIndex->height(), 10) << "not squeezed out";
    EXPECT_TRUE(panel.rect().contains(panel.pbrIndex->geometry()));
    EXPECT_TRUE(progress.rect().contains(panel.geometry()));

    preview.indexProgress.Hide();
    QApplication::processEvents();
    EXPECT_EQ(progress.height(), alone) << "and shrinks again as the panel goes";
    preview.progress.Unload();
}

} // namespace

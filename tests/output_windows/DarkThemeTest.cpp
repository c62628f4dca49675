// On a dark desktop theme the pages are still paper: white, with the document's own colours on
// them, while the workspace round them follows the theme.

#include "PreviewFixture.h"

#include "output/windows/PreviewPageView.h"

#include <QApplication>
#include <QImage>
#include <QPalette>

namespace {

using namespace qm;
using namespace qm::output::testing;

class DarkPalette {
public:
    DarkPalette() : previous_(QApplication::palette()) {
        QPalette dark;
        for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
            dark.setColor(role, QColor(0x30, 0x30, 0x30));
        dark.setColor(QPalette::Dark, QColor(0x20, 0x20, 0x20));
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            dark.setColor(role, QColor(0xEE, 0xEE, 0xEE));
        QApplication::setPalette(dark);
    }
    ~DarkPalette() { QApplication::setPalette(previous_); }
    DarkPalette(const DarkPalette &) = delete;
    DarkPalette &operator=(const DarkPalette &) = delete;

private:
    QPalette previous_;
};

TEST_F(PreviewFixture, PagesAreWhitePaperInADarkTheme) {
    DarkPalette dark;
    window->show();
    run();
    ASSERT_GT(surface.PageCount(), 0);
    output::PreviewPageView &view = *window->surfaceView;
    ASSERT_FALSE(view.placements().empty());
    const QImage shown = view.viewport()->grab().toImage();
    const QRectF page = view.placements().front().rect;
    // A corner of the page, inside it but clear of any text, and the workspace beside it.
    const QPoint paper = page.topLeft().toPoint() + QPoint(6, 6);
    EXPECT_EQ(shown.pixelColor(paper), QColor(Qt::white));
    const QPoint workspace = page.topLeft().toPoint() - QPoint(4, 4);
    ASSERT_TRUE(shown.rect().contains(workspace)) << "pages lie a gap inside the view";
    EXPECT_LT(shown.pixelColor(workspace).lightness(), 128);
}

} // namespace

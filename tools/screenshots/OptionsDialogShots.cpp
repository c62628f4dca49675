// The options dialog: every page, and the sample page after the changes it must show, also
// drawn at half size where small type can be read.

#include "DialogFixture.h"
#include "ScreenshotFolder.h"

#include "options/windows/PageView.h"

#include "qm/surface/PageRenderer.h"
#include "qm/surface/Surface.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QTabWidget>

namespace qm::testing {
namespace {

using screenshots::picture;

using OptionsDialog = DialogTest;

// Grabs the dialog once for each tab, then photographs the sample page after a series of option
// changes. The changes pile up: each sample also shows those made before it, so the order of the
// steps and the numbers in the picture names belong together. The last picture returns to the
// second tab to show its controls after the changes.
TEST_F(OptionsDialog, EveryPageAndTheSamplePage) {
    showActive();
    QTabWidget &pages = control<QTabWidget>("tbMain");
    for (int i = 0; i < pages.count(); ++i) {
        pages.setCurrentIndex(i);
        QTest::qWait(50);
        // A slash would be read as a folder separator in the path. A first tab labelled "A / B"
        // gives page-1-AB.png.
        const QString name = pages.tabText(i).remove(u' ').remove(u'/');
        EXPECT_TRUE(dialog->grab().save(picture(QStringLiteral("page-%1-%2.png").arg(i + 1).arg(name))));
    }
    // As the dialog shows it, and half size (96 dpi) for reading the details.
    const auto sample = [&](const char *name) {
        QTest::qWait(20);
        // The base has no extension because two files grow from it: sample-3-no-border.png and
        // sample-3-no-border-half.png.
        const QString base = picture(QStringLiteral("sample-%1").arg(QString::fromLatin1(name)));
        EXPECT_TRUE(dialog->samplePageView().grab().save(base + QStringLiteral(".png")));
        const surface::Page &page = dialog->sampleSurface().page(1);
        const double scale = surface::scaleForDpi(48);
        QImage image(static_cast<int>(page.geometry.width * scale), static_cast<int>(page.geometry.height * scale),
                     QImage::Format_RGB32);
        // A new QImage has undefined pixels, so the paper is painted white before the page is
        // drawn.
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        surface::renderPage(page, painter, scale);
        // Painting is finished before the image is saved; the painter would otherwise stay active
        // on it until the lambda returns.
        painter.end();
        EXPECT_TRUE(image.save(base + QStringLiteral("-half.png")));
    };
    sample("0-as-loaded");
    edit("txtcolumns").setValue(1);
    // The new value is committed before the sample is taken, as with the margins below.
    edit("txtcolumns").commitIfChanged();
    sample("1-one-column");
    edit("txtMargins(2)").setValue(2);
    edit("txtMargins(2)").commitIfChanged();
    edit("txtMargins(0)").setValue(1.5);
    edit("txtMargins(0)").commitIfChanged();
    sample("2-wide-left-and-top-margins");
    control<QComboBox>("cmbBorders").setCurrentIndex(0);
    sample("3-no-border");
    dialog->ShowFontsFor(QStringLiteral("Keyword Text"));
    QComboBox &sizes = control<QComboBox>("cboFontSize");
    sizes.setCurrentIndex(sizes.findText(QStringLiteral("14")));
    control<QCheckBox>("chkFontBold").setChecked(true);
    sample("4-keywords-14-bold");
    control<QCheckBox>("chkMonochromePrinting").setChecked(true);
    sample("5-monochrome");
    pages.setCurrentIndex(1);
    QTest::qWait(50);
    EXPECT_TRUE(dialog->grab().save(picture(QStringLiteral("page-2-Fonts-after-changes.png"))));
}

} // namespace
} // namespace qm::testing

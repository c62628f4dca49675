// Which changes redraw the sample page, and that filling the controls redraws nothing.

#include "DialogFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>

#include <functional>

namespace qm::testing {
namespace {

using Change = std::function<void(DialogTest &)>;

// A row pairs one change to the dialog with the exact number of redraws it must cause. The change
// receives the fixture, so it can reach any control by name or call the dialog directly.
struct RedrawCase {
    const char *name;
    Change change;
    int redraws;
};

TEST_F(DialogTest, LoadingDrawsOneSamplePage) {
    // The fixture has already loaded the dialog here. Filling the many controls must end in a
    // single drawing, with the filling flag lowered again.
    EXPECT_EQ(drawn(), 1);
    EXPECT_FALSE(dialog->fillingControls());
    EXPECT_EQ(dialog->sampleSurface().PageCount(), 1);
}

TEST_F(DialogTest, RedrawRules) {
    const auto select = [](const char *list, int index) {
        // The list name and index are captured by copy because the returned function runs after
        // this lambda's parameters are gone.
        return [=](DialogTest &t) { t.control<QComboBox>(list).setCurrentIndex(index); };
    };
    const auto click = [](const char *button) {
        return [=](DialogTest &t) { t.control<QAbstractButton>(button).click(); };
    };
    // All rows act on the same dialog, in order, and some rely on the one before. Selecting
    // measuring system 0 redraws once, and the second time changes nothing. Setting the columns to
    // 3 only marks the edit; the first commitIfChanged redraws and clears the mark, so the next
    // does nothing. A spin by 1 commits at once, while one by 5 runs into the maximum and does
    // not. Moving or inserting a row can change the counts of those after it.
    const RedrawCase cases[] = {
        {"border", select("cmbBorders", 2), 1},
        {"paper size", select("cmbPaperSizes", 1), 1},
        {"measuring system", select("cboMeasuringSystem", 0), 1},
        {"measuring system unchanged", select("cboMeasuringSystem", 0), 0},
        {"orientation", click("optOrientation(0)"), 1},
        {"print quality", click("optPrintQuality(2)"), 1},
        {"line spacing", click("optLineSpacing(3)"), 1},
        {"duplex", click("optDuplex(3)"), 0},
        {"header list", select("cmbHeaderRight", 3), 1},
        {"footer list", select("cmbFooterLeft", 4), 1},
        {"print index", click("chkPrintIndex"), 0},
        {"print toc", click("chkPrintToc"), 0},
        {"count cover sheet pages", click("chkCountCoverSheetPages"), 0},
        {"document every type", click("chkDocumentAllTypes"), 0},
        {"show restricted members", click("chkShowRestrictedMembers"), 0},
        {"monochrome", click("chkMonochromePrinting"), 1},
        {"bold", click("chkFontBold"), 1},
        {"italic", click("chkFontItalic"), 1},
        {"underline", click("chkFontUnderline"), 1},
        {"font size", select("cboFontSize", 6), 1},
        {"font name", select("cboFontName", 0), 1},
        {"font category", [](DialogTest &t) { t.dialog->ShowFontsFor(QStringLiteral("TOC Text")); }, 0},
        {"colour", [](DialogTest &t) { t.control<options::windows::ColorButton>("clrFonts").pick(0x123456); }, 1},
        {"defaults", click("cmdResetDefaultFonts"), 1},
        {"scale output", [](DialogTest &t) { t.edit("txtScaleOutput").setValue(50); }, 0},
        {"columns typed, not left", [](DialogTest &t) { t.edit("txtcolumns").setValue(3); }, 0},
        {"columns left after the change", [](DialogTest &t) { t.edit("txtcolumns").commitIfChanged(); }, 1},
        {"columns left again, unchanged", [](DialogTest &t) { t.edit("txtcolumns").commitIfChanged(); }, 0},
        {"columns spun", [](DialogTest &t) { t.edit("txtcolumns").stepBy(1); }, 1},
        {"columns spun against the maximum", [](DialogTest &t) { t.edit("txtcolumns").stepBy(5); }, 0},
        {"margin typed", [](DialogTest &t) { t.edit("txtMargins(2)").setValue(1.5); }, 0},
        {"margin left", [](DialogTest &t) { t.edit("txtMargins(2)").commitIfChanged(); }, 1},
        {"cover sheet name", [](DialogTest &t) { t.control<QLineEdit>("txtCoversheetFileName").setText("x.rtf"); }, 0},
        {"page change", [](DialogTest &t) { t.control<QTabWidget>("tbMain").setCurrentIndex(3); }, 0},
    };
    for (const RedrawCase &c : cases) {
        // The fixture's count runs on through all rows, so only the difference belongs to this
        // change.
        const int before = drawn();
        c.change(*this);
        EXPECT_EQ(drawn() - before, c.redraws) << c.name;
    }
}

TEST_F(DialogTest, ShowingTheOptionsAgainRedrawsNothingAndChangesNothing) {
    // The options are changed behind the dialog's back. ShowOptions then has to move the controls
    // to the new values without their change handlers taking that for user input, which would
    // redraw the sample.
    options::Options().Columns = 4;
    options::Options().PageBorder = 1;
    const int before = drawn();
    dialog->ShowOptions();
    EXPECT_EQ(drawn(), before);
    EXPECT_EQ(edit("txtcolumns").value(), 4.0);
    EXPECT_EQ(control<QComboBox>("cmbBorders").currentIndex(), 1);
    EXPECT_FALSE(dialog->fillingControls());
}

} // namespace
} // namespace qm::testing

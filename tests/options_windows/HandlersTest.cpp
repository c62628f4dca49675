// What the dialog's controls write into Options, and the rules around the font categories, the
// cover sheet and the Defaults question.

#include "DialogFixture.h"

#include "options/windows/ColorButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace qm::testing {
namespace {

using options::Options;

// Each button is clicked as a user would click it, and the option is then read back through a
// member pointer, so one loop serves options of different names. The stored number follows the
// index in the button's name, except for print quality, which is stored negated:
// optPrintQuality(4) gives -4, while optLineSpacing(4) gives 4.
TEST_F(DialogTest, OptionButtonsStoreTheirIndex) {
    struct Row {
        const char *button;
        std::int32_t options::clsOptions::*member;
        std::int32_t stored;
    };
    // Within a group each row names a different button from the row before, so every row after the
    // group's first must really change the stored value to pass.
    const Row rows[] = {
        {"optPrintQuality(1)", &options::clsOptions::PrintQuality, -1},
        {"optPrintQuality(4)", &options::clsOptions::PrintQuality, -4},
        {"optPrintQuality(2)", &options::clsOptions::PrintQuality, -2},
        {"optLineSpacing(4)", &options::clsOptions::LineSpacing, 4},
        {"optLineSpacing(2)", &options::clsOptions::LineSpacing, 2},
        {"optDuplex(3)", &options::clsOptions::Duplex, 3},
        {"optDuplex(2)", &options::clsOptions::Duplex, 2},
        {"optOrientation(0)", &options::clsOptions::PageOrientation, 0},
        {"optOrientation(1)", &options::clsOptions::PageOrientation, 1},
    };
    for (const Row &row : rows) {
        control<QRadioButton>(row.button).click();
        EXPECT_EQ(Options().*row.member, row.stored) << row.button;
    }
}

// load() destroys the dialog and builds a new one while the options stay in force, so the ticks
// seen afterwards come from what the clicks stored and not from leftover widget state.
TEST_F(DialogTest, ReopeningTicksTheStoredButtons) {
    control<QRadioButton>("optPrintQuality(1)").click();
    control<QRadioButton>("optLineSpacing(3)").click();
    control<QRadioButton>("optDuplex(2)").click();
    load();
    EXPECT_TRUE(control<QRadioButton>("optPrintQuality(1)").isChecked());
    EXPECT_TRUE(control<QRadioButton>("optLineSpacing(3)").isChecked());
    EXPECT_TRUE(control<QRadioButton>("optDuplex(2)").isChecked());
}

// Each group has a fallback of its own, and it is not simply the first or the nearest button: line
// spacing 9 ticks button 1, duplex 0 ticks button 3 and orientation 5 ticks button 0. The values
// are set directly in Options because no button could store them.
TEST_F(DialogTest, OutOfRangeValuesTickTheFallbackButtons) {
    Options().PrintQuality = 300; // a resolution, not a quality step
    Options().LineSpacing = 9;
    Options().Duplex = 0;
    Options().PageOrientation = 5;
    load();
    EXPECT_TRUE(control<QRadioButton>("optPrintQuality(4)").isChecked());
    EXPECT_TRUE(control<QRadioButton>("optLineSpacing(1)").isChecked());
    EXPECT_TRUE(control<QRadioButton>("optDuplex(3)").isChecked());
    EXPECT_TRUE(control<QRadioButton>("optOrientation(0)").isChecked());
    // Ticking the fallback must not act like a click on it, which would store -4 here and lose the
    // resolution merely because the dialog was opened.
    EXPECT_EQ(Options().PrintQuality, 300) << "showing the options changes none of them";
}

TEST_F(DialogTest, ListsCheckBoxesAndEditsWriteTheirOptions) {
    // A combo box signals only when its index changes, so going to 0 and then to 6 guarantees at
    // least one real change whatever was selected at the start.
    control<QComboBox>("cmbBorders").setCurrentIndex(0);
    EXPECT_EQ(Options().PageBorder, 0);
    control<QComboBox>("cmbBorders").setCurrentIndex(6);
    EXPECT_EQ(Options().PageBorder, 6);

    edit("txtcolumns").setValue(4);
    EXPECT_EQ(Options().Columns, 4);
    // The option is a plain integer with no empty state, so the handler has to skip an empty box;
    // the 4 from the step before must survive.
    edit("txtcolumns").setValue(std::nullopt);
    EXPECT_EQ(Options().Columns, 4) << "an empty edit leaves the option";
    edit("txtScaleOutput").setValue(80);
    EXPECT_EQ(Options().ScaleOutput, 80);

    control<QCheckBox>("chkPrintIndex").setChecked(false);
    control<QCheckBox>("chkPrintToc").setChecked(false);
    EXPECT_FALSE(Options().PrintIndex);
    EXPECT_FALSE(Options().PrintToc);
    // The colour mode is a number and not a flag: ticked stores 1 and cleared stores 2, so 0 is
    // never the result of clearing the box.
    control<QCheckBox>("chkMonochromePrinting").setChecked(true);
    EXPECT_EQ(Options().ColorMode, 1);
    control<QCheckBox>("chkMonochromePrinting").setChecked(false);
    EXPECT_EQ(Options().ColorMode, 2);

    control<QLineEdit>("txtCoversheetFileName").setText(QStringLiteral("/tmp/cover.rtf"));
    EXPECT_EQ(Options().CoverSheetFileName, "/tmp/cover.rtf");
    control<QCheckBox>("chkCountCoverSheetPages").setChecked(true);
    EXPECT_TRUE(Options().CountCoverSheetPages);

    // Restricted members are a choice only while every type is documented.
    control<QCheckBox>("chkShowRestrictedMembers").setChecked(true);
    EXPECT_TRUE(Options().ShowRestrictedMembers);
    // The dependent box must follow this one at once and in both directions, without the dialog
    // being loaded again.
    control<QCheckBox>("chkDocumentAllTypes").setChecked(false);
    EXPECT_FALSE(Options().DocumentAllTypes);
    EXPECT_FALSE(control<QCheckBox>("chkShowRestrictedMembers").isEnabled());
    control<QCheckBox>("chkDocumentAllTypes").setChecked(true);
    EXPECT_TRUE(control<QCheckBox>("chkShowRestrictedMembers").isEnabled());
}

// Six lists write into two header code entries of three strings each. The key picks the entry and
// the member pointer picks the string, so cmbFooterRight ends in the Right string of "Footer
// Codes".
TEST_F(DialogTest, HeaderAndFooterListsWriteTheirSections) {
    struct Row {
        const char *list;
        const char *key;
        std::string options::clsHeaderCode::*section;
    };
    const Row rows[] = {{"cmbHeaderLeft", "Header Codes", &options::clsHeaderCode::Left},
                        {"cmbHeaderCentre", "Header Codes", &options::clsHeaderCode::Centre},
                        {"cmbHeaderRight", "Header Codes", &options::clsHeaderCode::Right},
                        {"cmbFooterLeft", "Footer Codes", &options::clsHeaderCode::Left},
                        {"cmbFooterCentre", "Footer Codes", &options::clsHeaderCode::Centre},
                        {"cmbFooterRight", "Footer Codes", &options::clsHeaderCode::Right}};
    for (const Row &row : rows) {
        QComboBox &list = control<QComboBox>(row.list);
        ASSERT_EQ(list.count(), 8);
        EXPECT_EQ(list.itemText(0), QStringLiteral("{Blank}")) << "sorted";
        // The entry is looked up by its text because its index depends on the sorting. A missing
        // entry would give index -1, which clears the selection, and the next check would then
        // fail.
        list.setCurrentIndex(list.findText(QStringLiteral("{Time}")));
        EXPECT_EQ(Options().HeaderCodes.Item(row.key).*row.section, "{Time}") << row.list;
    }
}

// No control is touched first, so these are the values of a fresh load as the dialog shows them.
// The exact comparison with 0.5 is sound because a double holds 0.5 without rounding.
TEST_F(DialogTest, ShowsTheHeaderCodesAndMarginsOfTheOptions) {
    EXPECT_EQ(control<QComboBox>("cmbHeaderLeft").currentText(), QStringLiteral("{Component Name}"));
    EXPECT_EQ(control<QComboBox>("cmbFooterCentre").currentText(), QStringLiteral("{Datetime}"));
    EXPECT_EQ(control<QComboBox>("cboMeasuringSystem").currentText(), QStringLiteral("Inches"));
    EXPECT_EQ(edit("txtMargins(0)").value(), 0.5);
    EXPECT_EQ(control<QComboBox>("cmbBorders").currentText(), QStringLiteral("All"));
}

TEST_F(DialogTest, FontChangesApplyToEverySelectedCategoryColourOnlyToTheFocusedOne) {
    QListWidget &categories = control<QListWidget>("lstFontFor");
    ASSERT_EQ(categories.count(), 14);
    EXPECT_EQ(categories.item(0)->text(), QStringLiteral("Class Name Text")) << "sorted";
    // The text must match an entry exactly, since front() on an empty result is undefined.
    const auto item = [&](const char *text) {
        return categories.findItems(QString::fromLatin1(text), Qt::MatchExactly).front();
    };

    // The order matters: this call makes Keyword Text the focused category and the only selected
    // one. Selecting String Text afterwards extends the selection without moving the focus, which
    // gives the two different roles the checks below rely on.
    dialog->ShowFontsFor(QStringLiteral("Keyword Text"));
    item("String Text")->setSelected(true);
    ASSERT_EQ(categories.selectedItems().size(), 2);

    control<QCheckBox>("chkFontBold").setChecked(true);
    control<QCheckBox>("chkFontUnderline").setChecked(true);
    QComboBox &sizes = control<QComboBox>("cboFontSize");
    sizes.setCurrentIndex(sizes.findText(QStringLiteral("14")));
    control<options::windows::ColorButton>("clrFonts").pick(0x00FF00);

    for (const char *category : {"Keyword Text", "String Text"}) {
        const options::clsFont &font = Options().Fonts.Item(category);
        EXPECT_TRUE(font.Bold) << category;
        EXPECT_TRUE(font.Underline) << category;
        EXPECT_EQ(font.Size, 14) << category;
    }
    EXPECT_EQ(Options().Fonts.Item("Keyword Text").Color, 0x00FF00) << "the focused category";
    // Blue sits in the high byte of a stored colour: 16711680 is 0xFF0000. The picked 0x00FF00 is
    // green in either byte order.
    EXPECT_EQ(Options().Fonts.Item("String Text").Color, 16711680) << "selected, not focused: still blue";
    EXPECT_FALSE(Options().Fonts.Item("Comment Text").Bold) << "not selected";
}

TEST_F(DialogTest, ClickingACategoryShowsItsFontAndLeavesItTheOnlySelected) {
    QListWidget &categories = control<QListWidget>("lstFontFor");
    // Several rows are selected beforehand so that the click has something to clear. In a list
    // with multiple selection, a click with Ctrl normally toggles one row and keeps the others, so
    // a single selected row afterwards is the dialog's own doing.
    for (int i = 0; i < 3; ++i) categories.item(i)->setSelected(true);
    QListWidgetItem *comment = categories.findItems(QStringLiteral("Comment Text"), Qt::MatchExactly).front();
    const QRect where = categories.visualItemRect(comment);
    // The item's rectangle is in viewport coordinates, so the click has to go to the viewport and
    // not to the list widget around it.
    QTest::mouseClick(categories.viewport(), Qt::LeftButton, Qt::ControlModifier, where.center());

    ASSERT_EQ(categories.selectedItems().size(), 1);
    EXPECT_EQ(categories.selectedItems().front()->text(), QStringLiteral("Comment Text"));
    EXPECT_TRUE(control<QCheckBox>("chkFontItalic").isChecked());
    EXPECT_FALSE(control<QCheckBox>("chkFontBold").isChecked());
    EXPECT_EQ(control<QComboBox>("cboFontName").currentText(), QStringLiteral("Comic Sans MS"));
    EXPECT_EQ(control<QComboBox>("cboFontSize").currentText(), QStringLiteral("8"));
    // 32768 is 0x008000, a half-strength green.
    EXPECT_EQ(control<options::windows::ColorButton>("clrFonts").color(), 32768);
}

TEST_F(DialogTest, DefaultsAsksFirstAndResetsEveryFontOnYes) {
    // Two categories are changed in different attributes, so a reset limited to one font or to one
    // attribute would be noticed.
    Options().Fonts.Item("Heading 2 Text").Size = 20;
    Options().Fonts.Item("Keyword Text").Bold = true;

    answerYes = false;
    control<QPushButton>("cmdResetDefaultFonts").click();
    // This must stop the test when no question was asked, because front() below needs an entry.
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions.front(), QStringLiteral("Are you sure that you want to reset default font attributes?"));
    EXPECT_EQ(Options().Fonts.Item("Heading 2 Text").Size, 20) << "No changes nothing";

    answerYes = true;
    control<QPushButton>("cmdResetDefaultFonts").click();
    EXPECT_EQ(Options().Fonts.Item("Heading 2 Text").Size, 8);
    EXPECT_FALSE(Options().Fonts.Item("Keyword Text").Bold);
    // The reset also reduces the selection in the list to one category.
    EXPECT_EQ(control<QListWidget>("lstFontFor").selectedItems().size(), 1);
}

// The file boxes of the General page: browsing takes the chosen file, cancelling empties it.
struct FileBoxCase {
    const char *button;
    const char *box;
    std::string options::clsOptions::*member;
    const char *chosen;
};

// The fixture is built anew for each case, so neither file box sees options or a registry changed
// by the other.
class FileBoxes : public DialogTest, public ::testing::WithParamInterface<FileBoxCase> {};

TEST_P(FileBoxes, BrowseTakesTheChosenFileAndCancelEmptiesIt) {
    const FileBoxCase &row = GetParam();
    chosenFile = QString::fromUtf8(row.chosen);
    control<QPushButton>(row.button).click();
    EXPECT_EQ(Options().*row.member, row.chosen);
    EXPECT_EQ(control<QLineEdit>(row.box).text(), QString::fromUtf8(row.chosen));

    // An empty optional stands for a cancelled chooser. The fixture's chooser reads chosenFile at
    // the moment of the click, so changing it between clicks is enough. The first half left a path
    // in both places, so empty results here prove that cancelling clears them.
    chosenFile.reset();
    control<QPushButton>(row.button).click();
    EXPECT_EQ(Options().*row.member, "");
    EXPECT_TRUE(control<QLineEdit>(row.box).text().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    GeneralPage, FileBoxes,
    ::testing::Values(FileBoxCase{"cmdCoversheetFileName", "txtCoversheetFileName",
                                  &options::clsOptions::CoverSheetFileName, "/home/user/cover.rtf"},
                      FileBoxCase{"cmdEarlierBuildFileName", "txtEarlierBuildFileName",
                                  &options::clsOptions::EarlierBuildFileName, "/home/user/release-1.0/shapes.tlb"}),
    [](const auto &row) { return std::string(row.param.box).substr(3); });

TEST_F(DialogTest, DuplexChangesNeverRedrawAndReachTheSurface) {
    // The count is taken after loading, so only pages drawn because of the click could raise it.
    const int before = drawn();
    control<QRadioButton>("optDuplex(2)").click();
    EXPECT_EQ(dialog->sampleSurface().Duplex(), 2);
    EXPECT_EQ(Options().Duplex, 2);
    EXPECT_EQ(drawn(), before);
}

TEST_F(DialogTest, AFailingHandlerIsReportedAndTheDialogCarriesOn) {
    // Without this entry the footer handler has nothing to write to and fails. The removal touches
    // only this test's own options.
    Options().HeaderCodes.Remove("Footer Codes");
    QComboBox &list = control<QComboBox>("cmbFooterLeft");
    list.setCurrentIndex(list.findText(QStringLiteral("{Date}")));
    ASSERT_FALSE(reports.reports.empty());
    EXPECT_EQ(reports.reports.back().module, "frmOptions");
    EXPECT_EQ(reports.reports.back().number, 5);
    // A different control is used now, to show that the failure neither closed the dialog nor
    // stopped its other handlers.
    control<QComboBox>("cmbBorders").setCurrentIndex(2);
    EXPECT_EQ(Options().PageBorder, 2);
}

} // namespace
// The Columns box answers the keys of a spin box: Up and Down by one, PageUp and PageDown by ten,
// which stop at the bounds 1 and 5; each spin shows its effect, as leaving the box does.
TEST_F(DialogTest, TheColumnsBoxAnswersUpDownPageUpAndPageDown) {
    // A widget can take the keyboard focus only in an active window, so the dialog is shown before
    // setFocus.
    showActive();
    options::windows::NumericEdit &columns = edit("txtcolumns");
    columns.setValue(2);
    columns.setFocus();
    struct Step {
        Qt::Key key;
        double shown;
    };
    // Starting from 2, Up gives 3 and Down gives 2; PageUp would reach 12 and stops at 5, PageDown
    // would reach -5 and stops at 1, and the last Up gives 2. Each step starts from the one
    // before, so their order cannot be changed freely.
    for (const Step step : {Step{Qt::Key_Up, 3}, Step{Qt::Key_Down, 2}, Step{Qt::Key_PageUp, 5},
                            Step{Qt::Key_PageDown, 1}, Step{Qt::Key_Up, 2}}) {
        QTest::keyClick(&columns, step.key);
        EXPECT_EQ(columns.value(), step.shown) << step.key;
        // The option is compared after every key while the box still has the focus, so it must be
        // written at each step and not only on leaving.
        EXPECT_EQ(Options().Columns, static_cast<std::int32_t>(step.shown)) << step.key;
    }
}

} // namespace qm::testing

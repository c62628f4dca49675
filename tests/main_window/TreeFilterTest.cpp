// The filter above the component tree: part of a name, a file or a GUID shows just the
// components that hold it, with their count, from branches never opened as well.

#include "MainWindowFixture.h"

#include "catalogue/ComponentTree.h"
#include "mainwindow/ComponentTreeView.h"
#include "mainwindow/frmMain.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

using namespace qm;
using namespace qm::testing;

using Keys = std::vector<std::string>;

struct FilterRow {
    const char *name;
    const char *typed;
    Keys shown; // the components left in view, in tree order
};

void PrintTo(const FilterRow &row, std::ostream *out) { *out << row.name; }

class TreeFilter : public MainWindowFixture, public ::testing::WithParamInterface<FilterRow> {
protected:
    // The components (branch children) the tree shows, by key.
    Keys shownComponents() {
        Keys keys;
        nodes.forEach([&](ui::ComponentNode &node) {
            if (!node.parent) return;
            QTreeWidgetItem *shown = window->trwObjects()->itemOf(node.key);
            if (shown && !shown->isHidden()) keys.push_back(node.key);
        });
        return keys;
    }
};

TEST_P(TreeFilter, ShowsTheComponentsThatHoldTheText) {
    start();
    // Typed before either branch was opened: the filter fills them.
    QTest::keyClicks(window->txtFilter(), QString::fromLatin1(GetParam().typed));
    EXPECT_EQ(shownComponents(), GetParam().shown);
    EXPECT_EQ(window->lblFilterCount()->text(), QStringLiteral("%1 of 4").arg(GetParam().shown.size()));
    for (const std::string &key : GetParam().shown) {
        const QTreeWidgetItem &found = item(key);
        EXPECT_TRUE(found.parent()->isExpanded()) << key << ": its branch opens";
    }

    window->txtFilter()->clear();
    EXPECT_EQ(shownComponents().size(), 4u) << "an empty filter shows everything again";
    EXPECT_EQ(window->lblFilterCount()->text(), QString());
    EXPECT_TRUE(log.reports.empty());
}

// Rows in tree order: the control, then the libraries sorted by name (B's two versions, then A).
INSTANTIATE_TEST_SUITE_P(
    Texts, TreeFilter,
    ::testing::Values(FilterRow{"PartOfANameInAnotherCase", "omega", {"TypeLibraries.1"}},
                      FilterRow{"PartOfAFileName", "prototypes.tl", {"TypeLibraries.1"}},
                      FilterRow{"PartOfAGuid", "0000000b-0000", {"TypeLibraries.2", "TypeLibraries.3"}},
                      FilterRow{"AControlsServerFile", "gauge.ocx", {"Controls.1"}},
                      FilterRow{"AControlsClassIdentifier", "{000000C0", {"Controls.1"}},
                      FilterRow{"SpacesRoundTheText", "  beta  ", {"TypeLibraries.2", "TypeLibraries.3"}},
                      FilterRow{"NothingMatches", "no such thing", {}}),
    [](const ::testing::TestParamInfo<FilterRow> &row) { return std::string(row.param.name); });

TEST_F(MainWindowFixture, FindKeyGoesToTheFilterAndEscapeClearsIt) {
    ui::frmMain &main = start();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    main.trwObjects()->setFocus();
    QTest::keyClick(&main, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(main.txtFilter()->hasFocus());
    QTest::keyClicks(main.txtFilter(), QStringLiteral("gauge"));
    EXPECT_EQ(main.lblFilterCount()->text(), QStringLiteral("1 of 4"));
    // Enter goes on to the match, where Space ticks it.
    QTest::keyClick(main.txtFilter(), Qt::Key_Return);
    EXPECT_EQ(main.trwObjects()->currentItem(), &item("Controls.1"));
    QTest::keyClick(main.trwObjects(), Qt::Key_Space);
    EXPECT_TRUE(nodes.Item("Controls.1")->checked);
    main.txtFilter()->setFocus();
    QTest::keyClick(main.txtFilter(), Qt::Key_Escape);
    EXPECT_EQ(main.txtFilter()->text(), QString());
    EXPECT_FALSE(item("TypeLibraries.1").isHidden());
}

// Typing a name into the tree finds the entry it begins; a space within the name is part of it
// and ticks nothing. Space on its own, after a pause, ticks.
TEST_F(MainWindowFixture, ASpaceTypedWithinANameFindsAndTicksNothing) {
    ui::frmMain &main = start();
    ui::ComponentTreeView &tree = *main.trwObjects();
    tree.setFocus();
    tree.setCurrentItem(&item("TypeLibraries"));
    QTest::keyClicks(&tree, QStringLiteral("omega p"));
    EXPECT_EQ(tree.currentItem(), &item("TypeLibraries.1"));
    bool anyTicked = false;
    nodes.forEach([&](ui::ComponentNode &node) { anyTicked = anyTicked || node.checked; });
    EXPECT_FALSE(anyTicked) << "the space was part of the name";

    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClick(&tree, Qt::Key_Space);
    EXPECT_TRUE(nodes.Item("TypeLibraries.1")->checked);
}

} // namespace

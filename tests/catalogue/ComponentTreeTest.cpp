// The component tree over a registry of the test's own: branches filled once on first opening,
// component nodes keyed by their catalogue row, tags, check boxes and the keyed collection.

#include "TempRegistry.h"
#include "catalogue/Catalogue.h"
#include "catalogue/ComponentTree.h"

#include "qm/Failure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using qm::registry::Root;
using qm::registry::Value;
using qm::ui::ComponentNode;
using qm::ui::ComponentNodes;
using qm::ui::TextTable;
namespace kind = qm::ui::nodekind;
using Texts = std::vector<std::string>;
using Tag = std::pair<std::int32_t, std::int32_t>;

// Numbered identifiers, so that key order is number order.
std::string identifier(int number) {
    // The eight digits are hexadecimal and padded with zeros, so 10 gives {0000000A-...} and sorts
    // after {00000009-...}. The result has 38 characters, which fits the buffer with its
    // terminator.
    char text[64];
    std::snprintf(text, sizeof text, "{%08X-0000-0000-0000-000000000000}", number);
    return text;
}

// The pair starts as {0, 0} and GetTagDetails fills it through references, the kind first and the
// count second.
Tag tagOf(const ComponentNode &node) {
    Tag tag;
    qm::ui::GetTagDetails(node, tag.first, tag.second);
    return tag;
}

// The catalogue row a component node names: the text after the first "." of its key.
std::size_t rowOf(const ComponentNode &node) { return std::stoul(node.key.substr(node.key.find('.') + 1)); }

// The two register functions are public because the lambdas in the BranchCase table call them from
// outside the class, through a TreeFixture reference.
class TreeFixture : public ::testing::Test {
public:
    // The tree is loaded before a test registers anything. This works because loading only sets up
    // unfilled branches; the registry is read when a branch is expanded.
    TreeFixture() { qm::ui::LoadComponentTree(nodes); }

    // Writes the name as the default value of TypeLib\{identifier}\version and the file as the
    // default value of its 0\win32 subkey. The file is only text here; none is created on disk.
    void registerLibrary(int number, const std::string &version, const std::string &name, const std::string &file) {
        const std::string key = "TypeLib\\" + identifier(number) + "\\" + version;
        registry.put(Root::ClassesRoot, key, "", Value::string(name));
        registry.put(Root::ClassesRoot, key + "\\0\\win32", "", Value::string(file));
    }
    // The Control subkey is left without a value, since its mere presence marks a COM class as a
    // control.
    void registerControl(int number, const std::string &name) {
        registry.put(Root::ClassesRoot, "CLSID\\" + identifier(number), "", Value::string(name));
        registry.putKey(Root::ClassesRoot, "CLSID\\" + identifier(number) + "\\Control");
    }

protected:
    // Throws instead of returning null, so a missing key fails the test with its name in the
    // message. Look a node up again after loading or expanding, because both replace nodes.
    ComponentNode &node(const std::string &key) {
        ComponentNode *found = nodes.Item(key);
        if (!found) throw std::runtime_error("no node " + key);
        return *found;
    }
    // Collects each status text in order. The list keeps growing over several expansions, so a
    // test that compares all of it must clear it first.
    void expand(const std::string &key) {
        qm::ui::ExpandNode(nodes, node(key), [this](const std::string &text) { status.push_back(text); });
    }
    // Gives direct children only, in the order the branch holds them.
    Texts childKeys(const std::string &key) {
        Texts keys;
        for (const auto &child : node(key).children) keys.push_back(child->key);
        return keys;
    }
    Texts childTexts(const std::string &key) {
        Texts texts;
        for (const auto &child : node(key).children) texts.push_back(child->text);
        return texts;
    }
    // Walks the whole tree and not one branch, so a tick that strayed to a parent, a sibling or a
    // placeholder shows up too.
    Texts checkedKeys() {
        Texts keys;
        nodes.forEach([&](ComponentNode &each) {
            if (each.checked) keys.push_back(each.key);
        });
        return keys;
    }

    // Declared first, so it is constructed before the nodes and destroyed after them.
    qm::testing::TempRegistry registry;
    ComponentNodes nodes;
    Texts status;
};

using ComponentTree = TreeFixture;

// Each node is flattened to "key|text|image|tag", so one comparison covers the order of the walk
// as well as the fields. "|ticked" is added only for a checked node, so its absence below shows
// that the boxes start clear.
TEST_F(ComponentTree, StartsWithTwoUnfilledBranchesAndTheirPlaceholders) {
    Texts seen;
    nodes.forEach([&](ComponentNode &each) {
        seen.push_back(each.key + "|" + each.text + "|" + each.image + "|" + each.tag +
                       (each.checked ? "|ticked" : ""));
    });
    // The first placeholder's key begins with "Control.", without the s of its branch key, while
    // the second one repeats its branch key in full. Each placeholder carries the tag of its
    // branch and a text with a leading blank.
    EXPECT_EQ(seen,
              (Texts{"Controls|Controls|Controls|-2\t0", "Control.Please Wait| Please Wait||-2\t0",
                     "TypeLibraries|Type Libraries|Controls|-6\t0", "TypeLibraries.Please Wait| Please Wait||-6\t0"}));
    ASSERT_EQ(nodes.roots().size(), 2u);
    EXPECT_EQ(nodes.Count(), 4u);
    EXPECT_EQ(node("Control.Please Wait").parent, &node("Controls"));
    EXPECT_EQ(node("TypeLibraries.Please Wait").parent, &node("TypeLibraries"));
}

// What differs between the two branches.
struct BranchCase {
    const char *name;
    // Also the first part of the child keys: "Controls" gives "Controls.1" for row 1.
    std::string key;
    std::string otherKey;
    // A plain function pointer, so the lambdas in the table cannot capture anything and get the
    // fixture as an argument.
    void (*registerOne)(TreeFixture &, int number, const std::string &name);
    // Expected first halves of the tags: the branch before opening, the branch after opening, and
    // its children.
    std::int32_t unfilledKind, filledKind, childKind;
    std::string childImage;
    std::string loadMessage;
    // The shared table that the expansion fills; a child's key gives the row to read in it.
    const TextTable *list;
    std::size_t nameColumn;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BranchCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const BranchCase &row, std::ostream *out) { *out << row.name; }

// TreeFixture already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class Branch : public TreeFixture, public ::testing::WithParamInterface<BranchCase> {
protected:
    void registerOne(int number, const std::string &name) { GetParam().registerOne(*this, number, name); }
    std::string childKey(int row) const { return GetParam().key + "." + std::to_string(row); }
};

// Goes through three stages: the first opening reads the registry, a second opening does not, and
// a reload makes the next opening read it again.
TEST_P(Branch, IsReadFromTheRegistryOnceUntilTheTreeIsLoadedAgain) {
    const BranchCase &branch = GetParam();
    registerOne(1, "First");
    expand(branch.key);
    EXPECT_EQ(childKeys(branch.key), Texts{childKey(1)});
    EXPECT_EQ(childTexts(branch.key), Texts{"First"});
    EXPECT_EQ(tagOf(node(branch.key)), Tag(branch.filledKind, 0));
    EXPECT_EQ(tagOf(node(childKey(1))), Tag(branch.childKind, 0));
    EXPECT_EQ(node(childKey(1)).image, branch.childImage);
    // Must be fatal, because front() and back() on an empty vector are undefined.
    ASSERT_FALSE(status.empty());
    EXPECT_EQ(status.front(), branch.loadMessage);
    EXPECT_NE(std::find(status.begin(), status.end(), "Loading First"), status.end());
    // The empty text comes last and clears the status line.
    EXPECT_EQ(status.back(), "");
    // The other branch is left for its own opening.
    EXPECT_EQ(childKeys(branch.otherKey).size(), 1u);
    // A negative kind marks a branch that is still unfilled.
    EXPECT_LT(tagOf(node(branch.otherKey)).first, 0);

    // Registered after the branch was filled, so it would appear below if the second opening read
    // the registry again.
    registerOne(2, "Second");
    status.clear();
    expand(branch.key);
    EXPECT_EQ(childTexts(branch.key), Texts{"First"});
    // Opening a filled branch still sends the closing empty text, but no loading messages.
    EXPECT_EQ(status, Texts{""});

    // Reloading the same collection drops the filled branch and restores its unfilled kind, so the
    // next expansion finds both entries.
    qm::ui::LoadComponentTree(nodes);
    EXPECT_EQ(tagOf(node(branch.key)), Tag(branch.unfilledKind, 0));
    expand(branch.key);
    EXPECT_EQ(childKeys(branch.key), (Texts{childKey(1), childKey(2)}));
}

// Rows follow the order of the registry keys, here the registration numbers, while children follow
// their texts. "tom" is row 1 but stands fourth, so the fourth child's key ends in ".1".
TEST_P(Branch, SortsChildrenByTextWhileKeysStillNameTheirRows) {
    const BranchCase &branch = GetParam();
    // Plain byte order would give ADODB, ATL, Accessibility, Zeta, tom, zeta, so these names tell
    // the two ways of sorting apart.
    registerOne(1, "tom");
    registerOne(2, "ATL 2.0 Type Library");
    registerOne(3, "Accessibility");
    registerOne(4, "ADODB");
    registerOne(5, "Zeta");
    registerOne(6, "zeta");
    expand(branch.key);
    // Without regard to case, as a user reads; texts equal but for case capitals first.
    EXPECT_EQ(childTexts(branch.key), (Texts{"Accessibility", "ADODB", "ATL 2.0 Type Library", "tom", "Zeta", "zeta"}));
    EXPECT_EQ(childKeys(branch.key),
              (Texts{childKey(3), childKey(4), childKey(2), childKey(1), childKey(5), childKey(6)}));
    // Following each key back to its row must give the text of the node; a key numbered after
    // sorting would fail here.
    for (const auto &child : node(branch.key).children)
        EXPECT_EQ(branch.list->Cell(rowOf(*child), branch.nameColumn), child->text) << child->key;
}

INSTANTIATE_TEST_SUITE_P(
    ComponentTree, Branch,
    ::testing::Values(BranchCase{"controls", "Controls", "TypeLibraries",
                                 [](TreeFixture &tree, int number, const std::string &name) {
                                     tree.registerControl(number, name);
                                 },
                                 kind::ControlsUnfilled, kind::ControlsFilled, kind::Control, "Control",
                                 "Load Controls. Please wait...", &qm::ui::ControlList, qm::ui::controlcolumn::Name},
                      BranchCase{"type_libraries", "TypeLibraries", "Controls",
                                 [](TreeFixture &tree, int number, const std::string &name) {
                                     // Each number gets a file of its own ending in .tlb, so no
                                     // library is left out for its extension.
                                     tree.registerLibrary(number, "1.0", name,
                                                          "/lib/" + std::to_string(number) + ".tlb");
                                 },
                                 kind::TypeLibrariesUnfilled, kind::TypeLibrariesFilled, kind::TypeLibrary, "Reference",
                                 "Load References/TypeLibraries. Please wait...", &qm::ui::TypeLibraryList,
                                 qm::ui::typelibcolumn::Name}),
    qm::testing::RowName{});

// Both versions share one identifier and one name, so only the version tells them apart. With
// equal texts the nodes stay in row order.
TEST_F(ComponentTree, EachVersionOfALibraryIsANodeOfItsOwnRow) {
    registerLibrary(1, "1.0", "Alpha", "/lib/a1.tlb");
    registerLibrary(1, "2.0", "Alpha", "/lib/a2.tlb");
    expand("TypeLibraries");
    EXPECT_EQ(childKeys("TypeLibraries"), (Texts{"TypeLibraries.1", "TypeLibraries.2"}));
    Texts versions;
    for (const auto &child : node("TypeLibraries").children)
        versions.push_back(qm::ui::TypeLibraryList.Cell(rowOf(*child), qm::ui::typelibcolumn::Version));
    EXPECT_EQ(versions, (Texts{"1.0", "2.0"}));
}

struct FileCase {
    const char *name;
    std::string file;
    // Whether the library in the middle gets a node; its table row is expected either way.
    bool listed;
};

// Prints the path and not the case name, since the ending of the path decides the result.
void PrintTo(const FileCase &row, std::ostream *out) { *out << row.file; }

class LibraryFile : public TreeFixture, public ::testing::WithParamInterface<FileCase> {};

// The varied library stands between two ordinary ones, so leaving it out shows as a gap: Gamma
// keeps key 3 and does not move up to 2. LastRow stays at 3 because the row itself is kept.
TEST_P(LibraryFile, EndingInOcaGetsNoNodeButKeepsItsRow) {
    registerLibrary(1, "1.0", "Alpha", "/lib/a.tlb");
    registerLibrary(2, "1.0", "Beta", GetParam().file);
    registerLibrary(3, "1.0", "Gamma", "/lib/c.tlb");
    expand("TypeLibraries");
    EXPECT_EQ(childKeys("TypeLibraries"), GetParam().listed
                                              ? (Texts{"TypeLibraries.1", "TypeLibraries.2", "TypeLibraries.3"})
                                              : (Texts{"TypeLibraries.1", "TypeLibraries.3"}));
    EXPECT_EQ(qm::ui::TypeLibraryList.LastRow(), 3u);
}

// What counts is ".oca" at the very end, in any case. "/lib/boca" lacks the dot and
// "/lib/b.oca.tlb" ends in another extension, so both are listed.
INSTANTIATE_TEST_SUITE_P(ComponentTree, LibraryFile,
                         ::testing::Values(FileCase{"oca", "/lib/b.oca", false},
                                           FileCase{"oca_in_capitals", "C:\\LIB\\B.OCA", false},
                                           FileCase{"oca_in_mixed_case", "/lib/b.Oca", false},
                                           FileCase{"tlb", "/lib/b.tlb", true},
                                           FileCase{"oca_without_dot", "/lib/boca", true},
                                           FileCase{"oca_before_the_extension", "/lib/b.oca.tlb", true}),
                         qm::testing::RowName{});

// A tick on the branch does not spread to its children, and a tick on a child reaches neither its
// branch nor its sibling.
TEST_F(ComponentTree, CheckBoxChangesOnlyItsNode) {
    registerControl(1, "One");
    registerControl(2, "Two");
    expand("Controls");

    node("Controls").checked = true;
    EXPECT_EQ(checkedKeys(), Texts{"Controls"});
    node("Controls").checked = false;
    node("Controls.2").checked = true;
    EXPECT_EQ(checkedKeys(), Texts{"Controls.2"});
}

TEST_F(ComponentTree, UncheckAllNodesClearsEveryTick) {
    registerControl(1, "One");
    registerLibrary(1, "1.0", "Alpha", "/lib/a.tlb");
    expand("Controls");
    // Four nodes are ticked: the opened branch and its child, and the unopened branch with its
    // placeholder.
    nodes.forEach([](ComponentNode &each) { each.checked = true; });
    // Makes sure there are ticks to clear; otherwise the last check could pass without proving
    // anything.
    ASSERT_EQ(checkedKeys().size(), nodes.Count());

    qm::ui::UncheckAllNodes(nodes);
    EXPECT_EQ(checkedKeys(), Texts{});
}

struct TagCase {
    const char *name;
    std::string tag;
    Tag details;
};

void PrintTo(const TagCase &row, std::ostream *out) { *out << row.name; }

// Needs no registry or tree, as the tag is read from a node that stands alone.
class TagText : public ::testing::TestWithParam<TagCase> {};

TEST_P(TagText, ReadsKindBeforeTheTabAndCountAfterIt) {
    ComponentNode node;
    node.tag = GetParam().tag;
    EXPECT_EQ(tagOf(node), GetParam().details);
}

constexpr std::int32_t Least = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Most = std::numeric_limits<std::int32_t>::max();

// A half that is not a whole number reads as 0. "3\t4\t5" splits into "3" and "4\t5", so the count
// is 0 while the kind stays 3. Without a tab even the kind is 0, as "7" shows.
INSTANTIATE_TEST_SUITE_P(ComponentTree, TagText,
                         ::testing::Values(TagCase{"unfilled_libraries", "-6\t0", {-6, 0}},
                                           TagCase{"type_library", "7\t0", {7, 0}},
                                           TagCase{"extremes", "-2147483648\t2147483647", {Least, Most}},
                                           TagCase{"only_the_first_tab_splits", "3\t4\t5", {3, 0}},
                                           TagCase{"no_tab", "7", {0, 0}}, TagCase{"empty", "", {0, 0}},
                                           TagCase{"not_numbers", "x\ty", {0, 0}}),
                         qm::testing::RowName{});

// The text is compared as well as the values read back, because a writer and a reader that agreed
// on a wrong format would still pass the round trip.
TEST(ComponentTreeTags, WrittenTagsReadBack) {
    for (const Tag &details : {Tag(kind::TypeLibrariesUnfilled, 0), Tag(kind::Control, 0), Tag(Least, Most)}) {
        ComponentNode node;
        qm::ui::SetTagDetails(node, details.first, details.second);
        EXPECT_EQ(node.tag, std::to_string(details.first) + "\t" + std::to_string(details.second));
        EXPECT_EQ(tagOf(node), details);
    }
}

TEST(ComponentNodes, KeysAreUniqueWithoutRegardToCase) {
    ComponentNodes nodes;
    ComponentNode &branch = nodes.Add(nullptr, "Controls", "Controls");
    EXPECT_EQ(nodes.Item("CONTROLS"), &branch);
    // Caught by hand and not with EXPECT_THROW, so that the number and description of the failure
    // can be checked.
    try {
        nodes.Add(&branch, "controls", "again");
        ADD_FAILURE() << "a taken key was added";
    } catch (const qm::Failure &failure) {
        EXPECT_EQ(failure.number(), 35602);
        EXPECT_EQ(failure.description(), "Key is not unique in collection");
    }
    // A refused Add must leave no trace, neither a child under the branch nor a higher count.
    EXPECT_TRUE(branch.children.empty());
    EXPECT_EQ(nodes.Count(), 1u);
}

TEST(ComponentNodes, RemovedAndClearedNodesFreeTheirKeys) {
    ComponentNodes nodes;
    // These references are used after later calls to Add, so adding a node must not move the
    // existing ones.
    ComponentNode &branch = nodes.Add(nullptr, "Branch", "Branch");
    ComponentNode &child = nodes.Add(&branch, "Branch.1", "Child");
    nodes.Add(&child, "Branch.1.1", "Grandchild");
    ASSERT_EQ(nodes.Count(), 3u);

    // Takes the whole subtree, the grandchild included, but keeps the branch itself. The child
    // reference must not be used from here on.
    nodes.RemoveChildren(branch);
    EXPECT_TRUE(branch.children.empty());
    EXPECT_EQ(nodes.Item("Branch.1"), nullptr);
    EXPECT_EQ(nodes.Item("Branch.1.1"), nullptr);
    EXPECT_EQ(nodes.Count(), 1u);
    // The freed key can be taken again at another level, here directly under the branch.
    EXPECT_EQ(nodes.Add(&branch, "Branch.1.1", "Back").parent, &branch);

    // The branch goes too, so the checks below look it up by key and no longer use the reference.
    nodes.Clear();
    EXPECT_TRUE(nodes.roots().empty());
    EXPECT_EQ(nodes.Count(), 0u);
    EXPECT_EQ(nodes.Item("Branch"), nullptr);
}

} // namespace

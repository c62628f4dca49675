/*
 * Builds and fills the component tree, keeping an owning tree of nodes in step with a lookup index
 * by folded key. LoadComponentTree sets up two branches tagged as unfilled, each with a
 * placeholder child. ExpandNode reads a branch's tag and hands an unfilled one to its fill
 * function, which drops the old children, reads the catalogue, adds one node per listed row and
 * sorts them. The tag then says filled, which stops a second read. Keys carry catalogue row
 * numbers, so sorting changes a node's position but not the row it stands for.
 */
#include "catalogue/ComponentTree.h"

#include "catalogue/Catalogue.h"
#include "common/TextHelpers.h"

#include "qm/AsciiCase.h"
#include "qm/Failure.h"

#include <algorithm>
#include <charconv>

namespace qm::ui {
namespace {

constexpr std::int32_t KeyNotUnique = 35602;

const std::string ControlsKey = "Controls";
const std::string TypeLibrariesKey = "TypeLibraries";
const std::string PleaseWait = " Please Wait";

// A tag field as a 32-bit integer, blanks around it allowed; anything else reads as 0.
std::int32_t tagNumber(const std::string &text) {
    const char *first = text.data();
    const char *last = first + text.size();
    while (first != last && *first == ' ') ++first;
    while (last != first && last[-1] == ' ') --last;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // The whole trimmed field must be consumed: " 7 " gives 7, while "7x" and a number beyond 32
    // bits give 0.
    return error == std::errc{} && end == last ? value : 0;
}

void tell(const TreeStatus &status, const std::string &text) {
    // Calling an empty std::function would throw, and the status argument is empty by default.
    if (status) status(text);
}

ComponentNode &addTagged(ComponentNodes &nodes, ComponentNode *parent, const std::string &key, const std::string &text,
                         const std::string &image, std::int32_t kind) {
    ComponentNode &node = nodes.Add(parent, key, text, image);
    SetTagDetails(node, kind, 0);
    return node;
}

// The visitor must not add or remove siblings of the node it receives, because the loop is still
// iterating over the vector that holds them.
void visit(ComponentNode &node, const std::function<void(ComponentNode &)> &visitor) {
    visitor(node);
    for (const auto &child : node.children) visit(*child, visitor);
}

} // namespace

ComponentNode &ComponentNodes::Add(ComponentNode *parent, const std::string &key, const std::string &text,
                                   const std::string &image) {
    // One lookup both tests the key and claims its slot. Folding makes "controls.5" collide with
    // "Controls.5", and a collision throws before any node is created.
    const auto [slot, added] = byKey_.try_emplace(lowerAscii(key), nullptr);
    if (!added) throw Failure(KeyNotUnique, "Key is not unique in collection");

    auto node = std::make_unique<ComponentNode>();
    node->key = key;
    node->text = text;
    node->image = image;
    node->parent = parent;
    // The index keeps a plain pointer to the heap node. It stays valid when the owning pointer
    // moves into the vector, and when that vector later grows or is sorted.
    slot->second = node.get();
    auto &siblings = parent ? parent->children : roots_;
    siblings.push_back(std::move(node));
    return *siblings.back();
}

ComponentNode *ComponentNodes::Item(const std::string &key) const {
    const auto found = byKey_.find(lowerAscii(key));
    return found == byKey_.end() ? nullptr : found->second;
}

void ComponentNodes::Clear() {
    byKey_.clear();
    roots_.clear();
}

// Takes the node and everything below it out of the index. It reads the keys from the nodes, so it
// must run while they still exist.
void ComponentNodes::Unindex(ComponentNode &node) {
    byKey_.erase(lowerAscii(node.key));
    for (const auto &child : node.children) Unindex(*child);
}

void ComponentNodes::RemoveChildren(ComponentNode &node) {
    // The index entries must go before the nodes do: otherwise Item would return dangling
    // pointers, and refilling the branch would fail on keys still marked as taken.
    for (const auto &child : node.children) Unindex(*child);
    node.children.clear();
}

void ComponentNodes::SortChildren(ComponentNode &node) {
    // Without regard to case, as a user reads a list ("Accessibility", "ADODB", "ATL"); texts
    // equal but for case keep ordinal order between them. Stable, so children of equal text keep
    // the order they were added in (row order).
    std::stable_sort(node.children.begin(), node.children.end(), [](const auto &a, const auto &b) {
        // Comparing both ways separates less, greater and equal. "ATL" and "atl" pass both tests,
        // and the ordinal comparison then puts "ATL" first.
        if (lessIgnoringAsciiCase(a->text, b->text)) return true;
        if (lessIgnoringAsciiCase(b->text, a->text)) return false;
        return a->text < b->text;
    });
}

// Relies on the index holding one entry per node, which Add, Clear and RemoveChildren maintain.
std::size_t ComponentNodes::Count() const { return byKey_.size(); }

void ComponentNodes::forEach(const std::function<void(ComponentNode &)> &visitor) const {
    for (const auto &root : roots_) visit(*root, visitor);
}

void SetTagDetails(ComponentNode &node, std::int32_t kind, std::int32_t count) {
    node.tag = std::to_string(kind) + "\t" + std::to_string(count);
}

// A kind that cannot be read comes back as 0, which matches no node kind, so ExpandNode leaves
// such a node alone.
void GetTagDetails(const ComponentNode &node, std::int32_t &kind, std::int32_t &count) {
    kind = tagNumber(TextBefore(node.tag, "\t"));
    count = tagNumber(TextAfter(node.tag, "\t"));
}

void LoadComponentTree(ComponentNodes &nodes) {
    nodes.Clear();
    ComponentNode &controls =
        addTagged(nodes, nullptr, ControlsKey, "Controls", "Controls", nodekind::ControlsUnfilled);
    // The placeholder gives the branch a child to show before the catalogue is read; the fill
    // function removes it.
    addTagged(nodes, &controls, "Control.Please Wait", PleaseWait, {}, nodekind::ControlsUnfilled);
    ComponentNode &libraries =
        addTagged(nodes, nullptr, TypeLibrariesKey, "Type Libraries", "Controls", nodekind::TypeLibrariesUnfilled);
    addTagged(nodes, &libraries, "TypeLibraries.Please Wait", PleaseWait, {}, nodekind::TypeLibrariesUnfilled);
}

void FillControls(ComponentNodes &nodes, ComponentNode &branch, const TreeStatus &status) {
    nodes.RemoveChildren(branch);
    // Calling GetControls also replaces ControlList with the same rows, so the row numbers in the
    // keys below are valid for that table too.
    const TextTable controls = GetControls();
    for (std::size_t row = 1; row <= controls.LastRow(); ++row) {
        const std::string &name = controls.Cell(row, controlcolumn::Name);
        addTagged(nodes, &branch, ControlsKey + "." + std::to_string(row), name, "Control", nodekind::Control);
        tell(status, "Loading " + name);
    }
    // From here on ExpandNode takes the branch for filled and does not read the registry again.
    SetTagDetails(branch, nodekind::ControlsFilled, 0);
    nodes.SortChildren(branch);
    tell(status, "");
}

void FillTypeLibraries(ComponentNodes &nodes, ComponentNode &branch, const TreeStatus &status) {
    nodes.RemoveChildren(branch);
    // Stored before any node is added, since the new keys name rows of this table. The loop reads
    // the shared table itself, not a copy, so the status callback must not replace it.
    TypeLibraryList = GetTypeLibraries();
    for (std::size_t row = 1; row <= TypeLibraryList.LastRow(); ++row) {
        // An .oca is the cache built beside a control's library, not a library to document. Its
        // row number is still used up, since the other keys name rows.
        if (EndsWith(TypeLibraryList.Cell(row, typelibcolumn::File), ".oca")) continue;
        const std::string &name = TypeLibraryList.Cell(row, typelibcolumn::Name);
        // If row 2 is skipped as an .oca, rows 1 and 3 still become "TypeLibraries.1" and
        // "TypeLibraries.3".
        addTagged(nodes, &branch, TypeLibrariesKey + "." + std::to_string(row), name, "Reference",
                  nodekind::TypeLibrary);
        tell(status, "Loading " + name);
    }
    SetTagDetails(branch, nodekind::TypeLibrariesFilled, 0);
    nodes.SortChildren(branch);
    tell(status, "");
}

// Filling destroys the node's previous children, so pointers to them must not be kept across this
// call.
void ExpandNode(ComponentNodes &nodes, ComponentNode &node, const TreeStatus &status) {
    std::int32_t kind = 0, count = 0;
    GetTagDetails(node, kind, count);
    // Placeholders carry their branch's kind: only a branch itself is filled.
    if (node.parent) kind = 0;
    // A filled branch keeps what it read; only RefreshTree reads the registry again.
    if (kind == nodekind::ControlsUnfilled) {
        tell(status, "Load Controls. Please wait...");
        FillControls(nodes, node, status);
    } else if (kind == nodekind::TypeLibrariesUnfilled) {
        tell(status, "Load References/TypeLibraries. Please wait...");
        FillTypeLibraries(nodes, node, status);
    }
    tell(status, "");
}

void UncheckAllNodes(ComponentNodes &nodes) {
    nodes.forEach([](ComponentNode &node) { node.checked = false; });
}

bool AnyNodeChecked(const ComponentNodes &nodes) {
    bool any = false;
    // Visits the whole tree even after a hit, since forEach cannot stop early. Ticked branches and
    // placeholders count as well as components.
    nodes.forEach([&](ComponentNode &node) { any = any || node.checked; });
    return any;
}

} // namespace qm::ui

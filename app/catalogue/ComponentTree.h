#pragma once
// The component tree as a model: the node collection of trwObjects with each node's key, text,
// picture key, check box and tag, filled from the catalogue. The tree widget of the main window
// shows it; the document run walks it. Node keys, texts and tags are fixed, since the run reads
// them back: "Controls" and "TypeLibraries" branches, "Controls.<row>" and
// "TypeLibraries.<row>" component nodes, and tags "<kind>\t<count>".

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qm::ui {

// Node kinds, read from and written to the tag.
namespace nodekind {
constexpr std::int32_t ControlsUnfilled = -2;
constexpr std::int32_t ControlsFilled = 2;
constexpr std::int32_t Control = 3;
constexpr std::int32_t TypeLibrariesUnfilled = -6;
constexpr std::int32_t TypeLibrariesFilled = 6;
constexpr std::int32_t TypeLibrary = 7;
} // namespace nodekind

struct ComponentNode {
    std::string key;
    std::string text;
    std::string image; // picture key in imgObjects; "" for none
    std::string tag;
    bool checked = false;
    ComponentNode *parent = nullptr;
    std::vector<std::unique_ptr<ComponentNode>> children; // in tree order
};

// The tree's node collection: top-level nodes in order, every node findable by its key (keys
// compare without regard to case, as a tree's keys do).
class ComponentNodes {
public:
    // Adds a node under `parent` (nullptr: top level) after its last child. Raises
    // qm::Failure 35602 ("Key is not unique in collection") for a key that is taken.
    ComponentNode &Add(ComponentNode *parent, const std::string &key, const std::string &text,
                       const std::string &image = {});
    ComponentNode *Item(const std::string &key) const; // nullptr when there is none
    void Clear();
    void RemoveChildren(ComponentNode &node);
    // Sorts the node's children by text, without regard to case.
    void SortChildren(ComponentNode &node);
    const std::vector<std::unique_ptr<ComponentNode>> &roots() const { return roots_; }
    std::size_t Count() const; // every node at any depth
    // Every node, parents before their children, in tree order.
    void forEach(const std::function<void(ComponentNode &)> &visit) const;

private:
    void Unindex(ComponentNode &node);

    std::vector<std::unique_ptr<ComponentNode>> roots_;
    std::unordered_map<std::string, ComponentNode *> byKey_; // keys folded to lower case
};

void SetTagDetails(ComponentNode &node, std::int32_t kind, std::int32_t count);
// Kind before the first TAB and count after it, each as a 32-bit integer (0 when not a number).
void GetTagDetails(const ComponentNode &node, std::int32_t &kind, std::int32_t &count);

// Told what the tree is doing, for the status bar ("" clears it); may be empty.
using TreeStatus = std::function<void(const std::string &)>;

// Empties the tree and adds the two unfilled branches with their placeholders.
void LoadComponentTree(ComponentNodes &nodes);
// Fills a branch from the catalogue (GetControls / GetTypeLibraries, which store ControlList and
// TypeLibraryList); type libraries whose file ends in ".oca" get no node but keep their row
// numbers. The branch becomes filled and its children are sorted by text.
void FillControls(ComponentNodes &nodes, ComponentNode &branch, const TreeStatus &status = {});
void FillTypeLibraries(ComponentNodes &nodes, ComponentNode &branch, const TreeStatus &status = {});
// The tree's expand event: fills an unfilled branch once; any other node does nothing.
void ExpandNode(ComponentNodes &nodes, ComponentNode &node, const TreeStatus &status = {});
void UncheckAllNodes(ComponentNodes &nodes);
// Whether any node of the tree is ticked.
bool AnyNodeChecked(const ComponentNodes &nodes);

} // namespace qm::ui

#pragma once
// What the details list shows for a clicked component node: keyword and value rows from the
// catalogue tables and, for a control, from its class key in the registry.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace qm::ui {

struct ComponentNode;

using DetailRows = std::vector<std::pair<std::string, std::string>>;

// The row number a component node's key carries ("Controls.12" → 12); 0 when there is none.
std::size_t catalogueRow(const ComponentNode &node);

// The rows of ControlList row `row`, from the subkeys of CLSID\<identifier> in registry order:
// the servers and remote server name as found, then Version, CLSID and Attributes.
DetailRows ControlDetails(std::size_t row);
// File, Version and CLSID of TypeLibraryList row `row`.
DetailRows TypeLibraryDetails(std::size_t row);

// What tells a component node apart from others of the same name, and what the tree's filter
// searches besides the name: the version, the file as registered (a control's server) and the
// identifier. All empty for a branch node.
struct NodeIdentity {
    std::string version, file, identifier;
};
NodeIdentity nodeIdentity(const ComponentNode &node);

} // namespace qm::ui

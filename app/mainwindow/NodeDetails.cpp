/*
 * Works out which catalogue entry a tree node stands for and what can be said about it. The number
 * in the node's key selects a row in a catalogue table; a type library is described from that row
 * alone, a control from its identifier there plus the subkeys of its class key in the registry.
 * The identity of a control is picked out of the rows built for its details, so both agree. Keys
 * without a usable number become row 0, which the table lookup answers with empty text.
 */
#include "mainwindow/NodeDetails.h"

#include "catalogue/Catalogue.h"
#include "catalogue/ComponentTree.h"
#include "catalogue/Regtools.h"

#include "qm/AsciiCase.h"

#include <charconv>

namespace qm::ui {

namespace {

// Strips spaces only, so a tab or line break at an end stays. Text of nothing but spaces gives "".
std::string trimmedText(const std::string &text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Table rows count from 1, so row 0 and a row past the last read as empty instead of reaching
// Cell.
std::string cellOf(const TextTable &table, std::size_t row, std::size_t column) {
    return row >= 1 && row <= table.LastRow() ? table.Cell(row, column) : std::string();
}

} // namespace

// The digits after the first dot must run to the end of the key: "Controls.12" gives 12, while
// "Controls.12x" and "Controls." give 0.
std::size_t catalogueRow(const ComponentNode &node) {
    const auto dot = node.key.find('.');
    if (dot == std::string::npos) return 0;
    std::size_t row = 0;
    const char *first = node.key.data() + dot + 1, *last = node.key.data() + node.key.size();
    const auto [end, error] = std::from_chars(first, last, row);
    return error == std::errc() && end == last ? row : 0;
}

DetailRows ControlDetails(std::size_t row) {
    const std::string identifier = cellOf(ControlList, row, controlcolumn::Identifier);
    const Regtools &registry = Regtools::instance();
    const std::string classKey = "CLSID\\" + identifier;
    DetailRows rows;
    std::string version, attributes;
    const std::vector<std::string> subkeys = registry.EnumRegistryKeys(Root::ClassesRoot, classKey);
    // Counting starts at 1: element 0 is not taken as a subkey, and a list of one element or none
    // adds no server rows.
    for (std::size_t i = 1; i < subkeys.size(); ++i) {
        const std::string &name = subkeys[i];
        const std::string lower = lowerAscii(name);
        // Called only in the branches that need it, so the other subkeys cost no registry read.
        const auto value = [&] { return registry.GetDefaultValue(Root::ClassesRoot, classKey + "\\" + name); };
        if (lower == "inprocserver") rows.emplace_back("InprocServer", trimmedText(value()));
        else if (lower == "inprocserver32") rows.emplace_back("InprocServer32", trimmedText(value()));
        else if (lower == "localserver32") rows.emplace_back("LocalServer32", trimmedText(value()));
        else if (lower == "remoteservername") rows.emplace_back("RemoteServerName", value());
        else if (lower == "control" || lower == "insertable" || lower == "programmable")
            attributes += (attributes.empty() ? "" : ", ") + name;
        else if (lower == "version") version = value();
    }
    // Version and attributes are gathered in the loop and added here, so they follow the servers
    // wherever their subkeys stood.
    rows.emplace_back("Version", trimmedText(version));
    rows.emplace_back("CLSID", trimmedText(identifier));
    rows.emplace_back("Attributes", trimmedText(attributes));
    return rows;
}

DetailRows TypeLibraryDetails(std::size_t row) {
    return {{"File", trimmedText(cellOf(TypeLibraryList, row, typelibcolumn::File))},
            {"Version", trimmedText(cellOf(TypeLibraryList, row, typelibcolumn::Version))},
            {"CLSID", trimmedText(cellOf(TypeLibraryList, row, typelibcolumn::Identifier))}};
}

NodeIdentity nodeIdentity(const ComponentNode &node) {
    std::int32_t kind = 0, count = 0;
    GetTagDetails(node, kind, count);
    const std::size_t row = catalogueRow(node);
    NodeIdentity identity;
    if (kind == nodekind::TypeLibrary) {
        identity.version = trimmedText(cellOf(TypeLibraryList, row, typelibcolumn::Version));
        identity.file = trimmedText(cellOf(TypeLibraryList, row, typelibcolumn::File));
        identity.identifier = trimmedText(cellOf(TypeLibraryList, row, typelibcolumn::Identifier));
    } else if (kind == nodekind::Control) {
        for (const auto &[keyword, value] : ControlDetails(row)) {
            if (keyword == "Version") identity.version = value;
            else if (keyword == "CLSID") identity.identifier = value;
            else if (identity.file.empty() && keyword != "Attributes" && keyword != "RemoteServerName")
                identity.file = value;
        }
    }
    return identity;
}

} // namespace qm::ui

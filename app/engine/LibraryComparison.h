#pragma once
// What changed between two builds of a type library, and whether each change breaks clients
// compiled against the older one. Both libraries are read through the type information service;
// the declarations quoted are the Basic lines the document writes for the same members.
//
// A change breaks binary compatibility when a client compiled against the old build can call
// into the new one wrongly or not at all: an identifier (library, interface, class) changed, a
// vtable slot moved, a member id of a dispatch-capable interface changed, a parameter list or
// result changed, an enumeration value changed, a record's layout changed, a class's default
// interface replaced, a type or member removed. Everything else that differs (a new type, a
// function appended to an interface, a new optional parameter at the end of a dispatch method,
// a renamed parameter, a new version number) is named as compatible. Each finding names its rule
// (LibraryComparisonRules.h).
//
// A build the reader could only partly read (its model carries warnings) makes the comparison
// incomplete: every type the warnings name is reported as "could not be read" on its own, and
// what differs in it is never reported as removed or changed, since the reader may have left it out.

#include "engine/LibraryComparisonRules.h"
#include "qm/typelib/TypeLibService.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qm::engine {
class clsPrint;
}

namespace qm::compare {

struct Change {
    Rule rule = Rule::DeclarationChanged;
    Impact impact = Impact::Compatible; // the rule's
    std::string what;                   // the rule's text, e.g. "vtable slot changed", "member removed"
    std::string typeKind;               // "Library", "Enum", "Type", "Union", "Module", "Interface",
                                        // "Dispinterface", "Class", "Alias"
    std::string typeName;               // the library's name for library facts
    std::string memberName;             // "" for a change of the type or the library itself
    std::string detail;                 // the values that differ, e.g. "slot 8 -> 9", "1.0 -> 1.1"
    std::string oldLine;                // the old declaration, "" when there was none
    std::string newLine;                // the new declaration, "" when there is none
};

// A warning of the reader about one side.
struct ReadWarning {
    bool newer = false; // else the old build's
    std::string message;
};

struct Comparison {
    std::vector<Change> changes; // library facts first, then types in the new build's order
    std::vector<ReadWarning> warnings;

    bool breaks() const;
    bool empty() const { return changes.empty(); }
    bool complete() const { return warnings.empty(); }
    std::size_t count(Impact impact) const;
};

// How reports name a type's kind: "Enum", "Type" (a record), "Union", "Module", "Interface"
// (vtable or dual), "Dispinterface", "Class", "Alias".
std::string typeKindName(const typelib::TypeInfo &type);

Change makeChange(Rule rule, std::string typeKind, std::string typeName, std::string memberName = {},
                  std::string detail = {});

// Compares the current libraries of the two engines. Each engine composes the declarations of
// its own library, so imported names resolve against that build's imports.
Comparison compareLibraries(engine::clsPrint &oldEngine, engine::clsPrint &newEngine);

} // namespace qm::compare

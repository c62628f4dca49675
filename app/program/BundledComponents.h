#pragma once
// The component libraries that Quillmark ships with it (the error trace Morvida, the control
// library Tessavel). An installer would register them; a program started from a fresh install,
// an unpacked package or a copied prefix registers them itself on its first start.

#include "qm/com/Com.h"

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace qm::registry {
class Registry;
}

namespace qm::program {

struct BundledComponent {
    std::string name;              // "Morvida", for the notes
    com::Guid clsid;               // a class the library serves
    std::filesystem::path library; // the shipped copy of the library
    // The interfaces its registration names; with the class's server, ProgID and type library,
    // what a whole registration holds.
    std::vector<com::Guid> interfaces = {};
};

// Registers, by its own register entry, each component whose class `registry` does not know, whose
// registration is not whole (a server file, a ProgID leading back to the class, a registered
// type library and every interface of the component), or whose registered library file no
// longer exists (a build tree or an old install removed since),
// with a note on `notes` for each. A class registered to a library that exists is left as it is.
struct RegistrationOutcome {
    std::vector<std::string> registered; // names of the components registered now
    std::vector<std::string> failed;     // names of those that could not be (reasons in the notes)
};
RegistrationOutcome registerMissingComponents(const std::vector<BundledComponent> &components,
                                              const registry::Registry &registry, std::ostream &notes);

// `installed` when that file exists, else `buildTree`: the program's shipped copy of a library.
std::filesystem::path bundledLibrary(const std::filesystem::path &installed, const std::filesystem::path &buildTree);

} // namespace qm::program

/*
 * Checks the component libraries shipped with the program against the registry and registers those
 * whose entries are absent or incomplete. registerMissingComponents() takes one component at a
 * time and runs the library's own register entry only when isRegistered() says no. isRegistered()
 * reads through classesText() and stops at the first part that fails: server file, ProgID, type
 * library, then interfaces.
 */
#include "program/BundledComponents.h"

#include "qm/com/SelfRegistration.h"
#include "qm/registry/Registry.h"

#include <system_error>

namespace qm::program {
namespace {

// Reads a key's default value; nullopt stands both for a missing value and for one without text,
// so callers need one test.
std::optional<std::string> classesText(const registry::Registry &registry, const std::string &key) {
    const auto value = registry.value(registry::Root::ClassesRoot, key, "");
    return value ? value->text() : std::nullopt;
}

// Whole, as a register entry leaves it: an older registration cut short (a program killed between
// its saves) is taken for none, and made again.
bool isRegistered(const registry::Registry &registry, const BundledComponent &component) {
    const std::string key = "CLSID\\" + component.clsid.toString();
    const auto file = classesText(registry, key + "\\InprocServer32");
    std::error_code error;
    // With the error_code overload, a path that cannot be examined counts as no file instead of
    // throwing.
    if (!file || file->empty() || !std::filesystem::is_regular_file(*file, error)) return false;
    const auto progId = classesText(registry, key + "\\ProgID");
    // A ProgID without a CLSID gives nullopt, which is unequal to the class's text, so it fails
    // here too.
    if (!progId || progId->empty() || classesText(registry, *progId + "\\CLSID") != component.clsid.toString())
        return false;
    const auto typeLib = classesText(registry, key + "\\TypeLib");
    if (!typeLib || !registry.keyExists(registry::Root::ClassesRoot, "TypeLib\\" + *typeLib)) return false;
    for (const com::Guid &iid : component.interfaces)
        if (!registry.keyExists(registry::Root::ClassesRoot, "Interface\\" + iid.toString())) return false;
    return true;
}

} // namespace

RegistrationOutcome registerMissingComponents(const std::vector<BundledComponent> &components,
                                              const registry::Registry &registry, std::ostream &notes) {
    RegistrationOutcome outcome;
    for (const BundledComponent &component : components) {
        if (isRegistered(registry, component)) continue;
        const com::SelfRegistrationResult result = com::runRegisterEntry(component.library);
        // An empty problem means success; a failure is noted and the loop goes on to the next
        // component.
        if (result.problem.empty()) {
            notes << "Quillmark: " << component.name << " was not registered for this user; registered "
                  << component.library.string() << "\n";
            outcome.registered.push_back(component.name);
        } else {
            notes << "Quillmark: " << component.name
                  << " is not registered for this user and cannot be: " << result.problem << "\n";
            outcome.failed.push_back(component.name);
        }
    }
    return outcome;
}

std::filesystem::path bundledLibrary(const std::filesystem::path &installed, const std::filesystem::path &buildTree) {
    std::error_code error;
    // buildTree is returned unchecked, so the result need not exist.
    return std::filesystem::is_regular_file(installed, error) ? installed : buildTree;
}

} // namespace qm::program

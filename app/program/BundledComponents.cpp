/*
 * Checks each listed component against the registry and has the missing ones register themselves,
 * going on past a failure so that one broken library does not keep the others out; names end up in
 * the outcome, reasons only in the notes.
 */
#include "program/BundledComponents.h"

#include "qm/com/SelfRegistration.h"
#include "qm/registry/Registry.h"

#include <system_error>

namespace qm::program {
namespace {

bool isRegistered(const registry::Registry &registry, const com::Guid &clsid) {
    const auto value =
        registry.value(registry::Root::ClassesRoot, "CLSID\\" + clsid.toString() + "\\InprocServer32", "");
    const auto file = value ? value->text() : std::nullopt;
    std::error_code error;
    // This overload reports trouble through `error` and returns false instead of throwing, so a
    // class whose file cannot be reached counts as not registered.
    return file && !file->empty() && std::filesystem::is_regular_file(*file, error);
}

} // namespace

RegistrationOutcome registerMissingComponents(const std::vector<BundledComponent> &components,
                                              const registry::Registry &registry, std::ostream &notes) {
    RegistrationOutcome outcome;
    for (const BundledComponent &component : components) {
        if (isRegistered(registry, component.clsid)) continue;
        const com::SelfRegistrationResult result = com::runRegisterEntry(component.library);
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
    // `buildTree` is returned unchecked, so the result can name a file that is not there.
    return std::filesystem::is_regular_file(installed, error) ? installed : buildTree;
}

} // namespace qm::program

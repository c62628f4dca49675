/*
 * Opens type libraries for the document and keeps the current one, its public names and the
 * warnings met while reading. GetTypeLibInfo sets the library that DocumentedName then looks names
 * up in.
 */
#include "engine/clsPrint.h"

#include "common/ProcedureTrace.h"
#include "common/UserMessage.h"
#include "engine/InterfaceTypes.h"
#include "options/OptionModel.h"

#include <exception>

namespace qm::engine {

clsPrint::clsPrint(typelib::TypeInfoService &service) : service_(service) {}

void clsPrint::Visit(const typelib::MemberSearchItem &Item, std::int32_t &Action) {
    if (isPlainMethod(Item)) Action = 2;
}

std::string clsPrint::DocumentedName(const typelib::TypeEntry &type) {
    if (!options::Options().DocumentAllTypes || !currentLibrary_ || type.library() != currentLibrary_->library())
        return type.Name();
    // The names are built on first need and kept for as long as the library's address stays the
    // same.
    if (publicNames_.library() != &currentLibrary_->model()) publicNames_ = PublicNames(currentLibrary_->model());
    return publicNames_.of(type.index());
}

bool clsPrint::GetTypeLibInfo(const std::string &sFile) {
    ProcedureTrace trace("clsPrint", "GetTypeLibInfo");
    try {
        // Cleared before the new library is opened: the names are matched by address, and a new
        // library could lie where the old one was.
        publicNames_ = {};
        currentLibrary_ = service_.OpenLibraryFile(sFile);
        // Warnings are appended, not replaced, so those of several files can stand together, each
        // with its file name in front.
        for (const std::string &warning : currentLibrary_->model().warnings)
            readWarnings_.push_back(sFile + ": " + warning);
        return true;
    } catch (const Failure &failure) {
        openFailure_ = {failure.number(), failure.description()};
    } catch (const std::exception &failure) {
        openFailure_ = {7, failure.what()}; // memory, the one other failure an open can meet
    }
    showMessage("Failed to get type library information for file: '" + sFile + "'\r\n\r\n" + openFailure_.description,
                MessageIcon::Warning);
    currentLibrary_.reset();
    publicNames_ = {};
    return false;
}

std::string readWarningsMessage(const std::vector<std::string> &warnings) {
    constexpr std::size_t Shown = 10;
    std::string text = "Parts of the type libraries could not be read and are missing from the document:\n";
    for (std::size_t i = 0; i < warnings.size() && i < Shown; ++i) text += "\n" + warnings[i];
    // With 12 warnings, 10 are listed and this adds "(and 2 more)"; with exactly 10 it adds
    // nothing.
    if (warnings.size() > Shown) text += "\n(and " + std::to_string(warnings.size() - Shown) + " more)";
    return text;
}

} // namespace qm::engine

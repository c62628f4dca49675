#include "clsPrint.h"

#include "ProcedureTrace.h"
#include "UserMessage.h"

#include <exception>

namespace qm::engine {

clsPrint::clsPrint(typelib::TypeInfoService &service) : service_(service) {}

void clsPrint::Visit(const typelib::MemberSearchItem &Item, std::int32_t &Action) {
    if (Item.InvokeKinds() == typelib::invoke::Func) Action = 2;
}

bool clsPrint::GetTypeLibInfo(const std::string &sFile) {
    ProcedureTrace trace("clsPrint", "GetTypeLibInfo");
    try {
        currentLibrary_ = service_.OpenLibraryFile(sFile);
        return true;
    } catch (const Failure &failure) {
        openFailure_ = {failure.number(), failure.description()};
    } catch (const std::exception &failure) {
        openFailure_ = {7, failure.what()}; // memory, the one other failure an open can meet
    }
    showMessage("Failed to get type library information for file: '" + sFile + "'\r\n\r\n" + openFailure_.description,
                MessageIcon::Warning);
    currentLibrary_.reset();
    return false;
}

} // namespace qm::engine

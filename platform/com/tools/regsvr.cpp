// quillmark-regsvr [-u] LIBRARY...: runs a component library's own register (or, with -u,
// unregister) entry, as regsvr32 does; the registry is the one the environment names.
// Exit status 0 when every library answered S_OK, 1 for wrong usage, 2 otherwise.

#include "qm/com/SelfRegistration.h"

#include <cstring>
#include <iostream>
#include <string>

namespace {

int run(const std::string &library, bool unregister) {
    const qm::com::SelfRegistrationResult result = qm::com::runRegisterEntry(library, unregister);
    if (!result.problem.empty()) {
        std::cerr << "quillmark-regsvr: " << result.problem << "\n";
        return 2;
    }
    std::error_code error;
    std::cout << (unregister ? "DllUnregisterServer" : "DllRegisterServer") << " in "
              << std::filesystem::absolute(library, error).string() << " succeeded.\n";
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    bool unregister = false;
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "-u") == 0) {
        unregister = true;
        first = 2;
    }
    if (first >= argc) {
        std::cerr << "usage: quillmark-regsvr [-u] LIBRARY...\n";
        return 1;
    }
    int status = 0;
    for (int i = first; i < argc; ++i)
        if (const int result = run(argv[i], unregister); result != 0) status = result;
    return status;
}

// quillmark-regsvr [-u] LIBRARY...: runs a component library's own register (or, with -u,
// unregister) entry, as regsvr32 does; the registry is the one the environment names.
// Exit status 0 when every library answered S_OK, 1 for wrong usage, 2 otherwise.

#include "qm/com/Com.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

int run(const std::string &library, bool unregister) {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(library, error);
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::cerr << "quillmark-regsvr: cannot load '" << path.string() << "': " << dlerror() << "\n";
        return 2;
    }
    const char *name = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto *entry = reinterpret_cast<qm::com::DllRegisterServerFunction>(dlsym(handle, name));
    if (!entry) {
        std::cerr << "quillmark-regsvr: '" << path.string() << "' has no " << name << "\n";
        return 2;
    }
    const qm::com::HRESULT hr = entry();
    if (qm::com::failed(hr)) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
        std::cerr << "quillmark-regsvr: " << name << " in '" << path.string() << "' failed with " << code << "\n";
        return 2;
    }
    std::cout << name << " in " << path.string() << " succeeded.\n";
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

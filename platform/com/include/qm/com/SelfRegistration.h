#pragma once
// Running a component library's own register or unregister entry, as regsvr32 does: the library
// is loaded from its file and writes (or removes) its keys in the registry that the environment
// names. quillmark-regsvr and the program's first start use it.

#include "qm/com/Com.h"

#include <filesystem>
#include <string>

namespace qm::com {

struct SelfRegistrationResult {
    HRESULT hr = S_OK;
    // Empty on success, else why: "cannot load '/x/libm.so': <loader message>",
    // "'/x/libm.so' has no DllRegisterServer", "DllRegisterServer in '/x/libm.so' failed with 0x80040200".
    std::string problem;
};

// Loads `library` (made absolute) for good and calls DllRegisterServer, or DllUnregisterServer
// when `unregister` is set. A library that cannot be loaded or lacks the entry gives E_FAIL.
SelfRegistrationResult runRegisterEntry(const std::filesystem::path &library, bool unregister = false);

} // namespace qm::com

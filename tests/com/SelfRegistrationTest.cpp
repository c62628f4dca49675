// The register entries of our two component libraries loaded into one process, as the set-up
// registers them: Morvida loads Tessavel (its report dialog holds the link label), so each
// library must find its own file, not the first library that exports an entry of the same name.

#include "MorvidaEnvironment.h"

#include "qm/com/Com.h"
#include "qm/registry/Registry.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace qm::com {
namespace {

using registry::Registry;
using registry::Root;

std::string classesText(const std::string &key) {
    const auto value = Registry::instance().value(Root::ClassesRoot, key, "");
    return value && value->text() ? *value->text() : "";
}

// Runs a library's DllRegisterServer, as the registration tool does.
HRESULT registerLibrary(const char *path) {
    void *library = dlopen(path, RTLD_NOW | RTLD_GLOBAL);
    EXPECT_NE(library, nullptr) << dlerror();
    if (!library) return E_FAIL;
    auto entry = reinterpret_cast<HRESULT (*)()>(dlsym(library, "DllRegisterServer"));
    EXPECT_NE(entry, nullptr);
    return entry ? entry() : E_FAIL;
}

// Both libraries write through the process's one registry: the host's, here at a place the
// environment does not name, so that a library that opened a registry of its own would write
// where this test does not look.
TEST(SelfRegistration, EachLibraryRegistersItsOwnFileWhenBothAreLoaded) {
    const auto folder = testing::MorvidaEnvironment::useFreshRegistry();
    registry::RegistryLocation host;
    host.machineHive = folder / "host" / "HKEY_LOCAL_MACHINE.reg";
    host.userHive = folder / "host" / "HKEY_CURRENT_USER.reg";
    Registry::setInstance(std::make_unique<Registry>(host));
    ASSERT_EQ(registerLibrary(QM_MORVIDA_LIBRARY), S_OK);
    ASSERT_EQ(registerLibrary(QM_TESSAVEL_LIBRARY), S_OK);

    const std::string morvida = classesText("Morvida.ErrorTrace\\CLSID");
    const std::string pennacor = classesText("Tessavel.Pennacor\\CLSID");
    ASSERT_FALSE(morvida.empty());
    ASSERT_FALSE(pennacor.empty());
    EXPECT_EQ(classesText("CLSID\\" + morvida + "\\InprocServer32"),
              std::filesystem::canonical(QM_MORVIDA_LIBRARY).string());
    EXPECT_EQ(classesText("CLSID\\" + pennacor + "\\InprocServer32"),
              std::filesystem::canonical(QM_TESSAVEL_LIBRARY).string());
    testing::MorvidaEnvironment::useEnvironmentRegistry();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace
} // namespace qm::com

#include "MorvidaEnvironment.h"

#include "qm/morvida/Morvida.h"
#include "qm/registry/Registry.h"

#include <dlfcn.h>

#include <cstdlib>
#include <memory>

namespace qm::testing {
namespace {

std::filesystem::path folder;

std::filesystem::path makeTemporaryFolder(const std::filesystem::path &within) {
    std::string pattern = (within / "quillmark-tests-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    return pattern;
}

void removeFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void pointRegistryAt(const std::filesystem::path &where) {
    setenv("QUILLMARK_REGISTRY_DIR", where.c_str(), 1);
    // No Wine prefix: the tests see only what they register.
    setenv("WINEPREFIX", (where / "no-wine").c_str(), 1);
    registry::Registry::setInstance(
        std::make_unique<registry::Registry>(registry::RegistryLocation::fromEnvironment()));
}

com::HRESULT callEntry(const char *name) {
    void *library = dlopen(MorvidaEnvironment::libraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        ADD_FAILURE() << "cannot load " << MorvidaEnvironment::libraryPath() << ": " << dlerror();
        return com::E_FAIL;
    }
    auto *entry = reinterpret_cast<com::DllRegisterServerFunction>(dlsym(library, name));
    if (!entry) {
        ADD_FAILURE() << MorvidaEnvironment::libraryPath() << " has no " << name;
        return com::E_FAIL;
    }
    return entry();
}

} // namespace

void MorvidaEnvironment::SetUp() {
    folder = makeTemporaryFolder(std::filesystem::temp_directory_path());
    // A program that ends because it cannot report (as a death test has it do) ends quickly.
    std::at_quick_exit(removeFolder);
    pointRegistryAt(folder);
    ASSERT_EQ(registerLibrary(), com::S_OK) << "registering " << libraryPath();
    // One creation keeps the class factory for this thread, so a test that points the registry
    // elsewhere later still reaches Morvida from its procedures.
    com::ComPtr<com::IUnknown> probe;
    ASSERT_EQ(com::createInstance(morvida::CLSID_ErrorTrace, com::IID_IUnknown, probe.putVoid(), morvida::ProgId),
              com::S_OK)
        << com::takeErrorInfo().value_or(com::ExceptionInfo{}).description;
}

void MorvidaEnvironment::TearDown() { removeFolder(); }

const std::filesystem::path &MorvidaEnvironment::registryFolder() { return folder; }

std::filesystem::path MorvidaEnvironment::libraryPath() { return QM_MORVIDA_LIBRARY; }

com::HRESULT MorvidaEnvironment::registerLibrary() { return callEntry("DllRegisterServer"); }
com::HRESULT MorvidaEnvironment::unregisterLibrary() { return callEntry("DllUnregisterServer"); }

std::filesystem::path MorvidaEnvironment::useFreshRegistry() {
    // Inside the environment's folder, so that it goes with it even when a test cannot remove it.
    std::filesystem::path fresh = makeTemporaryFolder(folder);
    pointRegistryAt(fresh);
    return fresh;
}

void MorvidaEnvironment::useEnvironmentRegistry() { pointRegistryAt(folder); }

// Registered when the executable starts; gtest runs it before the first test.
[[maybe_unused]] ::testing::Environment *const registered = ::testing::AddGlobalTestEnvironment(new MorvidaEnvironment);

} // namespace qm::testing

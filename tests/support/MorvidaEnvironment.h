#pragma once
// Every test executable that runs procedures of the program gets a registry of its own in a
// temporary folder, with the error-trace library Morvida registered in it by its own register
// entry, before the first test runs (CMake's qm_use_morvida links this in). Procedures that
// report without an installed reporter then reach a real ErrorTrace; without a screen, reports
// go to standard error.

#include "qm/com/Com.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qm::testing {

class MorvidaEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

    // The folder that QUILLMARK_REGISTRY_DIR names while the tests run.
    static const std::filesystem::path &registryFolder();
    // libmorvida.so as built.
    static std::filesystem::path libraryPath();
    // The library's own entries, run against the registry that the environment names now.
    static com::HRESULT registerLibrary();
    static com::HRESULT unregisterLibrary();
    // Points the environment and the program's registry at a new empty folder, for tests that
    // need a registry without Morvida. The folder lies within registryFolder(); callers may
    // remove it earlier.
    static std::filesystem::path useFreshRegistry();
    // Back to the environment's registry.
    static void useEnvironmentRegistry();
};

} // namespace qm::testing

#pragma once
// A registry of its own for one test: both hives in a fresh temporary folder, no Wine prefix of
// the machine showing through (only the test's own, when it names one), installed as the
// program-wide registry. The folder goes at the end.

#include "qm/registry/Registry.h"

#include "EnvVar.h"
#include "RowName.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace qm::testing {

using qm::tests::RowName;


struct HiveRights {
    bool machineReadOnly = false;
    bool userUnwritable = false; // the user's hive lies under a file, so no save can succeed
};

class TempFolder {
public:
    TempFolder() {
        std::string pattern = ::testing::TempDir() + "quillmark-registry-XXXXXX";
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;
    const std::filesystem::path &path() const { return path_; }

private:
    std::filesystem::path path_;
};

class TempRegistry {
public:
    explicit TempRegistry(HiveRights rights = {}, std::optional<std::filesystem::path> winePrefix = std::nullopt) {
        auto location = qm::registry::RegistryLocation::fromEnvironment();
        location.winePrefix = std::move(winePrefix);
        location.machineReadOnly = rights.machineReadOnly;
        if (rights.userUnwritable) {
            std::ofstream(folder_.path() / "blocked") << "a file where a folder should be\n";
            location.userHive = folder_.path() / "blocked" / "HKEY_CURRENT_USER.reg";
        }
        previous_ = qm::registry::Registry::setInstance(std::make_unique<qm::registry::Registry>(location));
    }
    // The registry and the environment as they were before, for the next test.
    ~TempRegistry() { qm::registry::Registry::setInstance(std::move(previous_)); }
    TempRegistry(const TempRegistry &) = delete;
    TempRegistry &operator=(const TempRegistry &) = delete;

    // The program-wide registry: the one made here, unless the test has installed another since.
    qm::registry::Registry &registry() const { return qm::registry::Registry::instance(); }
    const std::filesystem::path &folder() const { return folder_.path(); }

    // Keys and values written straight to the registry, as other programs would have left them.
    void put(qm::registry::Root root, const std::string &path, const std::string &name,
             const qm::registry::Value &value) const {
        ASSERT_TRUE(registry().createKey(root, path)) << path;
        ASSERT_TRUE(registry().setValue(root, path, name, value)) << path << " " << name;
    }
    void putKey(qm::registry::Root root, const std::string &path) const {
        ASSERT_TRUE(registry().createKey(root, path)) << path;
    }

private:
    TempFolder folder_;
    const qm::tests::EnvVar registryDir_{"QUILLMARK_REGISTRY_DIR", folder_.path().c_str()};
    std::unique_ptr<qm::registry::Registry> previous_;
};

} // namespace qm::testing

#pragma once
// Qt keeps settings of its own for the user (the file dialog's history, size and last folder, in
// QtProject.conf) under $XDG_CONFIG_HOME, or ~/.config without it. A test executable points that
// at a temporary folder before its application starts, so that its dialogs neither read what
// the user's programs left there nor write over it, and removes the folder once the application
// has gone. A temporary folder rather than Qt's test mode: that one lies in the real home and
// keeps one run's file dialog history for the next.
//
// The program's registry stays where the tests put it: $QUILLMARK_REGISTRY_DIR comes before
// $XDG_CONFIG_HOME. Without it, a registry located after this point keeps the current user's hive
// in this folder too, not in the user's own.
//
// A process that a test starts (a death test's child runs the executable again) finds the folder
// in QUILLMARK_TEST_CONFIG_HOME and keeps to it; only the process that made it removes it.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

namespace qm::testing {

class PrivateConfigFolder {
public:
    PrivateConfigFolder() {
        if (const char *inherited = std::getenv(FolderVariable);
            inherited && *inherited && std::filesystem::is_directory(inherited)) {
            path_ = inherited;
        } else {
            std::string pattern = (std::filesystem::temp_directory_path() / "quillmark-config-XXXXXX").string();
            if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
            path_ = pattern;
            owned() = path_;
            setenv(FolderVariable, path_.c_str(), 1);
            // A program ended by quick_exit (as ProcedureTrace ends one that cannot report) skips
            // the destructor.
            static const bool registered = std::at_quick_exit(removeOwned) == 0;
            static_cast<void>(registered);
        }
        if (const char *old = std::getenv("XDG_CONFIG_HOME")) previous_ = old;
        setenv("XDG_CONFIG_HOME", path_.c_str(), 1);
    }
    ~PrivateConfigFolder() {
        if (previous_) setenv("XDG_CONFIG_HOME", previous_->c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
        if (owned() != path_) return;
        unsetenv(FolderVariable);
        removeOwned();
    }
    PrivateConfigFolder(const PrivateConfigFolder &) = delete;
    PrivateConfigFolder &operator=(const PrivateConfigFolder &) = delete;

    const std::filesystem::path &path() const { return path_; }

private:
    static constexpr const char *FolderVariable = "QUILLMARK_TEST_CONFIG_HOME";

    static std::filesystem::path &owned() {
        static std::filesystem::path folder;
        return folder;
    }
    static void removeOwned() {
        std::error_code ignored;
        if (!owned().empty()) std::filesystem::remove_all(owned(), ignored);
        owned().clear();
    }

    std::filesystem::path path_;
    std::optional<std::string> previous_;
};

} // namespace qm::testing

#pragma once
// A stand-in for the desktop's opener: an `xdg-open` shell script of the test's own, first on
// the PATH while this object lives, with `body` as what it does ("exit 3" answers as xdg-open
// does when it finds no method). The PATH and the folder go back at the end.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace qm::testing {

class FakeDesktopOpener {
public:
    explicit FakeDesktopOpener(const std::string &body) {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillmark-opener-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            ADD_FAILURE() << "no temporary folder for the opener";
            return;
        }
        folder_ = pattern;
        const std::filesystem::path opener = folder_ / "xdg-open";
        std::ofstream(opener) << "#!/bin/sh\n" << body << "\n";
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (folder_.string() + ":" + path_).c_str(), 1);
    }
    ~FakeDesktopOpener() {
        if (folder_.empty()) return;
        setenv("PATH", path_.c_str(), 1);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    FakeDesktopOpener(const FakeDesktopOpener &) = delete;
    FakeDesktopOpener &operator=(const FakeDesktopOpener &) = delete;

    const std::filesystem::path &folder() const { return folder_; }

    static constexpr const char *NoMethod = "echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3";

private:
    std::filesystem::path folder_;
    std::string path_;
};

} // namespace qm::testing

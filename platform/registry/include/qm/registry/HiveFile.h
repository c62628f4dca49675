#pragma once
// One hive kept in an export file. Loading a file that cannot be parsed moves it aside (never
// overwritten) and starts empty; saving writes a new file, flushes it and renames it over the
// old one, so an interrupted save leaves the previous hive intact; changes are made under an
// exclusive lock on a lock file beside the hive, after reading the file again, so that two
// programs writing at once lose nothing.

#include "qm/registry/RegistryTree.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace qm::registry {

class HiveFile {
public:
    HiveFile(std::filesystem::path path, std::string rootName);

    const std::filesystem::path &path() const { return path_; }

    // The hive as it is on disk now (re-read when the file changed since the last look).
    // Problems (a file moved aside) go to `problem`.
    const Key &current(const std::function<void(const std::string &)> &problem);

    // Locks, re-reads, applies `change` to the hive and saves. False when the change said no
    // (returned false) or the save failed; the file is then as it was.
    bool modify(const std::function<bool(Key &)> &change, const std::function<void(const std::string &)> &problem);

    // Makes the next save fail after writing this many bytes (for tests of interrupted saves);
    // -1 turns it off. Every save fails so until it is turned off, whichever hive it is for.
    static void failSavesAfterBytesForTesting(long bytes);

private:
    // Unusable: the file is there but could not be read or moved aside; it must not be replaced.
    enum class Load { Ok, Unusable };
    Load load(const std::function<void(const std::string &)> &problem, bool locked);
    std::filesystem::path lockPath() const;

    std::filesystem::path path_;
    std::string rootName_;
    Key hive_;
    struct Stamp {
        bool exists = false;
        std::uintmax_t size = 0;
        std::filesystem::file_time_type time{};
        std::uint64_t inode = 0;   // every save renames a new file into place
        friend bool operator==(const Stamp &, const Stamp &) = default;
    } stamp_;
    bool loaded_ = false;
};

} // namespace qm::registry

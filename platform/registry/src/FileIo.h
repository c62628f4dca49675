#pragma once
// The file system work under the hives: reading a file with the identity of what was read,
// saving atomically, locking, moving a bad file aside, and whether this user may write.

#include "qm/Expected.h"
#include "qm/registry/SaveStep.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qm::registry::detail {

// What tells one version of a file from another. Every save renames a new file into place, so
// the inode changes with the contents even when the size and the time do not.
struct FileStamp {
    bool exists = false;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time{};
    std::uint64_t inode = 0;
    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

FileStamp statFile(const std::filesystem::path &path);

struct FileContents {
    FileStamp stamp; // of the very file the bytes came from
    std::vector<std::uint8_t> bytes;
};
// A missing file reads as no bytes with stamp.exists false.
Expected<FileContents> readFile(const std::filesystem::path &path);

// An exclusive flock on a lock file, held while the object lives. Locks taken through separate
// opens conflict even within one process, so two Registry objects exclude each other too.
class FileLock {
public:
    static Expected<FileLock> acquire(const std::filesystem::path &lockPath);
    // Nullopt, without waiting, when another holds the lock or the lock file cannot be opened.
    static std::optional<FileLock> tryAcquire(const std::filesystem::path &lockPath);
    FileLock(FileLock &&other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileLock &operator=(FileLock &&) = delete;
    ~FileLock();

private:
    explicit FileLock(int fd) : fd_(fd) {}
    int fd_;
};

struct SaveFaults {
    long failAfterBytes = -1;              // >= 0: the write stops with an error after so many bytes
    std::function<void(SaveStep)> reached; // called as each step is done
};

// Replaces `path` by `bytes` through an AtomicFile whose temporary is "<path>.new-XXXXXX", taking
// the steps SaveStep names in order.
Expected<void> saveHive(const std::filesystem::path &path, std::span<const std::uint8_t> bytes,
                        const SaveFaults &faults = {});

// The new files that writers of `path` killed in the middle of a save left beside it. Only safe
// to remove while holding the lock that every writer of `path` holds while it saves.
std::vector<std::filesystem::path> leftoverTemporaries(const std::filesystem::path &path);

// Renames `path` to "<path>.corrupt-YYYYMMDD-HHMMSS" (with "-2", "-3"... when that name is
// taken: an earlier copy is never replaced).
Expected<std::filesystem::path> moveAside(const std::filesystem::path &path);

// Why this user may not replace `path`, or nothing when they may: the file, when it exists, and its
// folder (or the nearest folder above that exists, where the missing ones would be created) must
// be writable. A symbolic link is replaced where it leads, so that file and folder are checked.
std::optional<std::string> replaceRefusal(const std::filesystem::path &path);
inline bool canReplace(const std::filesystem::path &path) { return !replaceRefusal(path); }

} // namespace qm::registry::detail

/*
 * Does the disk work for one hive: stamping and reading the file, taking a lock, saving, and
 * moving a damaged file aside. A save goes through a temporary file next to the hive, which
 * replaces it only once written and flushed. Nothing here takes the lock by itself: a caller that
 * needs read, change and save to be one step must hold a FileLock throughout. System failures
 * mostly come back as error text built from errno, while a missing file is an ordinary result.
 */
#include "FileIo.h"

#include "qm/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace qm::registry::detail {

namespace {

// Shared by saveHive and leftoverTemporaries: the search finds a killed writer's files only while
// both use the same infix.
constexpr const char *kTemporaryInfix = ".new-";

std::string systemError(const std::string &what, int error) { return what + ": " + std::strerror(error); }

FileStamp stampOf(const struct stat &info) {
    using namespace std::chrono;
    // Whole seconds and nanoseconds are joined, so two writes within one second can still give
    // different stamps.
    const auto modified = sys_time<nanoseconds>(seconds(info.st_mtim.tv_sec) + nanoseconds(info.st_mtim.tv_nsec));
    return FileStamp{true, static_cast<std::uintmax_t>(info.st_size), file_clock::from_sys(modified),
                     static_cast<std::uint64_t>(info.st_ino)};
}

// Closes on every path out, so that a failed save leaks no descriptor.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Gives up ownership: with fd_ at -1 the destructor closes nothing, so a FileLock can keep the
    // descriptor open.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// A bare file name has an empty parent, which access() would reject; "." stands for the same
// folder.
std::filesystem::path folderOf(const std::filesystem::path &path) {
    const std::filesystem::path parent = path.parent_path();
    return parent.empty() ? std::filesystem::path(".") : parent;
}

std::string timestampNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

} // namespace

// Any failure of stat, not just a missing file, gives the default stamp.
FileStamp statFile(const std::filesystem::path &path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return FileStamp{};
    return stampOf(info);
}

Expected<FileContents> readFile(const std::filesystem::path &path) {
    // Without waiting: opening a named pipe would block until another program writes to it.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        if (errno == ENOENT) return FileContents{};
        return Error{systemError("cannot open", errno)};
    }
    struct stat info {};
    // Asked of the open descriptor, not the path, so stamp and bytes come from the same file even
    // if a save renames a new one into place meanwhile.
    if (::fstat(fd.get(), &info) != 0) return Error{systemError("cannot read", errno)};
    if (!S_ISREG(info.st_mode)) return Error{"it is not a regular file"};
    FileContents contents{stampOf(info), {}};
    // Only a size hint; the loop below reads until end of file whatever the size was.
    contents.bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t buffer[65536];
    while (true) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return Error{systemError("cannot read", errno)};
        }
        if (got == 0) break;
        contents.bytes.insert(contents.bytes.end(), buffer, buffer + got);
    }
    return contents;
}

// Waits as long as another holder keeps the lock. The lock file is created when missing and is not
// removed on release.
Expected<FileLock> FileLock::acquire(const std::filesystem::path &lockPath) {
    Descriptor fd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (fd.get() < 0) return Error{systemError("cannot open the lock file " + lockPath.string(), errno)};
    while (::flock(fd.get(), LOCK_EX) != 0) {
        if (errno != EINTR) return Error{systemError("cannot lock " + lockPath.string(), errno)};
    }
    return FileLock(fd.release());
}

// Never waits. An empty result means either that the lock is held elsewhere or that the lock file
// could not be opened or locked.
std::optional<FileLock> FileLock::tryAcquire(const std::filesystem::path &lockPath) {
    Descriptor fd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (fd.get() < 0) return std::nullopt;
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) return std::nullopt;
    }
    return FileLock(fd.release());
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_); // closing releases the lock
}

Expected<void> saveHive(const std::filesystem::path &path, std::span<const std::uint8_t> bytes,
                        const SaveFaults &faults) {
    const auto reached = [&](SaveStep step) {
        if (faults.reached) faults.reached(step);
    };
    AtomicFile file(path, kTemporaryInfix); // removes its temporary on every way out
    const auto failed = [&file](const std::string &what) { return Error{what + ": " + file.error()}; };
    if (!file.open()) return failed("cannot create a file beside it");
    reached(SaveStep::TemporaryCreated);

    const std::string_view text(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    if (faults.failAfterBytes >= 0) {
        // Capped at the hive's size: with a limit of 50 and 10 bytes to save, all 10 are written
        // and the save still fails, before any rename.
        const std::size_t written = std::min(text.size(), static_cast<std::size_t>(faults.failAfterBytes));
        if (!file.write(text.substr(0, written))) return failed("cannot write");
        return Error{"cannot write: simulated failure after " + std::to_string(written) + " bytes"};
    }
    // Rounds down, so 7 bytes go out as 3 and then 4.
    const std::size_t half = text.size() / 2;
    if (!file.write(text.substr(0, half))) return failed("cannot write");
    reached(SaveStep::HalfWritten);
    if (!file.write(text.substr(half))) return failed("cannot write");
    reached(SaveStep::Written);
    // Must come before commit: otherwise a crash could leave the new name on disk without its
    // data, and the old hive gone.
    if (!file.sync()) return failed("cannot flush");
    reached(SaveStep::Flushed);
    if (!file.commit()) return failed("cannot replace");
    reached(SaveStep::Renamed);
    return {};
}

std::vector<std::filesystem::path> leftoverTemporaries(const std::filesystem::path &path) {
    return temporariesBeside(path, kTemporaryInfix);
}

Expected<std::filesystem::path> moveAside(const std::filesystem::path &path) {
    const std::string base = path.string() + ".corrupt-" + timestampNow();
    // The timestamp counts whole seconds, so names can collide; the second attempt adds "-2", the
    // last "-100".
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const std::string target = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        // A hard link fails when the target exists, so an earlier copy is never replaced.
        if (::link(path.c_str(), target.c_str()) == 0) {
            ::unlink(path.c_str());
            return std::filesystem::path(target);
        }
        if (errno == EEXIST) continue;
        // File systems without hard links: rename, having checked the name is free.
        struct stat info {};
        // Needed because rename would silently replace an existing target, where link refuses.
        if (::stat(target.c_str(), &info) == 0) continue;
        if (::rename(path.c_str(), target.c_str()) == 0) return std::filesystem::path(target);
        return Error{systemError("cannot move it aside", errno)};
    }
    return Error{"cannot move it aside: too many earlier copies"};
}

// Returns the reason the hive cannot be replaced, or nothing. It changes nothing on disk, and a
// later save can still fail.
std::optional<std::string> replaceRefusal(const std::filesystem::path &path) {
    std::error_code error;
    std::filesystem::path target = path;
    std::string named = path.string();
    if (std::filesystem::is_symlink(path, error)) {
        // Where the link points, then the links on that way; a way that does not resolve (a file
        // where a folder should be) stays as the link has it.
        std::filesystem::path resolved =
            (folderOf(path) / std::filesystem::read_symlink(path, error)).lexically_normal();
        if (!error) {
            if (const auto further = std::filesystem::weakly_canonical(resolved, error); !error) resolved = further;
            error.clear();
            target = resolved;
            named += " (a link to " + resolved.string() + ")";
        }
    }
    if (std::filesystem::exists(target, error) && ::access(target.c_str(), W_OK) != 0) return systemError(named, errno);
    std::filesystem::path folder = folderOf(target);
    // Climbs to the nearest existing folder: for "/a/b/c/h.reg" with only "/a" present, "/a" is
    // tested. The root is its own parent, which ends the climb.
    while (!std::filesystem::exists(folder, error)) {
        const std::filesystem::path parent = folder.parent_path();
        if (parent.empty() || parent == folder) return named + ": no folder of it exists";
        folder = parent;
    }
    // Creating or renaming an entry in a folder takes both write and search permission.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return systemError(named + ": its folder " + folder.string(), errno);
    return std::nullopt;
}

} // namespace qm::registry::detail

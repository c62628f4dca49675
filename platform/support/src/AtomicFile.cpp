#include "qm/AtomicFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>
#include <new>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace fs = std::filesystem;

namespace {

std::string temporaryPrefix(const fs::path &target) { return "." + target.filename().string() + ".part-"; }

// Letters and digits after an infix, six as mkstemp writes them; either case is taken on reading,
// so that temporaries mkstemp made are found too.
constexpr std::size_t InfixSuffixLength = 6;

fs::path folderOf(const fs::path &target) { return target.has_parent_path() ? target.parent_path() : fs::path("."); }

// Whether following the link `target` could make this process write where another local user
// chose: in a folder anyone may add to but only owners may remove from (mode 1777, as /tmp), a
// link that neither this user nor the folder's owner made. The kernel refuses to follow such a
// link (protected_symlinks); resolving it ourselves must not sidestep that.
bool isForeignLinkInSharedFolder(const fs::path &target) {
    struct stat link {};
    struct stat folder {};
    if (::lstat(target.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return false;
    if (::stat(folderOf(target).c_str(), &folder) != 0) return false;
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return shared && link.st_uid != ::geteuid() && link.st_uid != folder.st_uid;
}

// A symbolic link's file is the one replaced, so its temporaries go beside that file.
fs::path resolvedTarget(const fs::path &target) {
    std::error_code ec;
    if (!fs::is_symlink(target, ec)) return target;
    const fs::path resolved = fs::canonical(target, ec);
    return ec ? target : resolved;
}

std::string randomSuffix(std::size_t length) {
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::minstd_rand generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof Letters - 2);
    std::string suffix(length, ' ');
    for (char &c : suffix) c = Letters[pick(generator)];
    return suffix;
}

// The process id in "PID-RANDOM", or 0 when the rest of the name is not ours.
pid_t writerOf(std::string_view rest) {
    const auto dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 9) return 0;
    pid_t pid = 0;
    for (char c : rest.substr(0, dash)) {
        if (c < '0' || c > '9') return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

// The temporaries being written, where a signal handler can reach them: slots in blocks of
// fixed storage, each claimed by one writer and read by the handler only once the path in it is
// whole. The first block is static; a program with more files open at once (a paged export of
// hundreds of pages) links further blocks on, never freed, which the handler follows.
struct LiveTemporary {
    enum : int { Free, Claimed, Ready };
    std::atomic<int> state{Free};
    char path[4096];
};
struct TemporaryBlock {
    static constexpr int Slots = 256;
    LiveTemporary slots[Slots];
    std::atomic<TemporaryBlock *> next{nullptr};
};
TemporaryBlock firstTemporaryBlock; // untouched slots cost no memory

// A slot's number: its block's place in the chain times the block size, plus its place there.
int rememberTemporary(const fs::path &path) {
    const std::string &text = path.native();
    if (text.size() >= sizeof LiveTemporary::path) return -1;
    int base = 0;
    for (TemporaryBlock *block = &firstTemporaryBlock;; base += TemporaryBlock::Slots) {
        for (int i = 0; i < TemporaryBlock::Slots; ++i) {
            LiveTemporary &slot = block->slots[i];
            int expected = LiveTemporary::Free;
            if (!slot.state.compare_exchange_strong(expected, LiveTemporary::Claimed, std::memory_order_acquire))
                continue;
            std::memcpy(slot.path, text.c_str(), text.size() + 1);
            slot.state.store(LiveTemporary::Ready, std::memory_order_release);
            return base + i;
        }
        TemporaryBlock *next = block->next.load(std::memory_order_acquire);
        if (!next) {
            auto *added = new (std::nothrow) TemporaryBlock;
            if (!added) return -1; // left to removeStaleTemporaries
            if (block->next.compare_exchange_strong(next, added, std::memory_order_acq_rel)) next = added;
            else delete added; // another writer linked one first: `next` is that one
        }
        block = next;
    }
}

LiveTemporary *slotAt(int slot) {
    TemporaryBlock *block = &firstTemporaryBlock;
    for (; block && slot >= TemporaryBlock::Slots; slot -= TemporaryBlock::Slots)
        block = block->next.load(std::memory_order_acquire);
    return block ? &block->slots[slot] : nullptr;
}

void forgetTemporary(int slot) {
    if (slot < 0) return;
    if (LiveTemporary *live = slotAt(slot)) live->state.store(LiveTemporary::Free, std::memory_order_release);
}

extern "C" void removeTemporariesAndEnd(int signal) {
    for (TemporaryBlock *block = &firstTemporaryBlock; block; block = block->next.load(std::memory_order_acquire))
        for (LiveTemporary &slot : block->slots)
            if (slot.state.load(std::memory_order_acquire) == LiveTemporary::Ready) ::unlink(slot.path);
    std::signal(signal, SIG_DFL);
    ::raise(signal);
}

bool processIsGone(pid_t pid) { return pid > 0 && pid != getpid() && kill(pid, 0) == -1 && errno == ESRCH; }

} // namespace

AtomicFile::AtomicFile(fs::path target, std::string temporaryInfix)
    : target_(std::move(target)), temporaryInfix_(std::move(temporaryInfix)) {}

AtomicFile::~AtomicFile() { discard(); }

bool AtomicFile::failWith(const std::string &reason) {
    if (!failed_) error_ = reason; // the first failure is the one that explains the rest
    failed_ = true;
    return false;
}

bool AtomicFile::failWithErrno() { return failWith(std::strerror(errno)); }

void AtomicFile::fail(const std::string &reason) { failWith(reason); }

bool AtomicFile::open() {
    if (fd_ >= 0) return true;
    failed_ = false;
    error_.clear();
    if (target_.empty() || !target_.has_filename()) return failWith("no file name");
    if (isForeignLinkInSharedFolder(target_))
        return failWith("it is a symbolic link that another user made in a shared folder");

    target_ = resolvedTarget(target_);
    struct stat existing {};
    const bool exists = ::stat(target_.c_str(), &existing) == 0;
    if (!exists && errno != ENOENT) return failWithErrno();
    if (exists) {
        if (S_ISDIR(existing.st_mode)) return failWith("it is a folder");
        if (!S_ISREG(existing.st_mode)) return failWith("it is not a regular file");
        // A file nobody may write stays as it is, for every user alike (root included).
        if ((existing.st_mode & 0222) == 0) return failWith("the file is read-only");
        if (::access(target_.c_str(), W_OK) != 0) return failWithErrno();
    }

    if (temporaryInfix_.empty()) removeStaleTemporaries(target_);
    const fs::path folder = folderOf(target_);
    const mode_t mode = exists ? (existing.st_mode & 07777) : 0666;
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary_ = folder / (temporaryInfix_.empty()
                                   ? temporaryPrefix(target_) + std::to_string(getpid()) + "-" + randomSuffix(8)
                                   : target_.filename().string() + temporaryInfix_ + randomSuffix(InfixSuffixLength));
        // Known to the signal handler before it exists, so that no moment leaves it behind.
        slot_ = rememberTemporary(temporary_);
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd_ >= 0) break;
        const int reason = errno;
        forgetTemporary(slot_);
        slot_ = -1;
        errno = reason;
        if (reason != EEXIST) break;
    }
    if (fd_ < 0) {
        temporary_.clear();
        return failWithErrno();
    }
    if (exists) {
        // The replacement keeps the old file's permissions and, where allowed, its owner.
        (void)::fchmod(fd_, mode);
        if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid())
            (void)!::fchown(fd_, existing.st_uid, existing.st_gid);
    }
    return true;
}

bool AtomicFile::write(std::string_view bytes) {
    if (failed_) return false;
    if (fd_ < 0) return failWith("the file is not open");
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return failWithErrno();
        }
        if (written == 0) { // no progress and no reason: treat as a full device
            errno = ENOSPC;
            return failWithErrno();
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool AtomicFile::sync() {
    if (fd_ < 0 && temporary_.empty() && !failed_) failWith("the file is not open");
    if (failed_) {
        discard();
        return false;
    }
    if (fd_ < 0) return true; // synced before
    // Some file systems report a full disk only when the data reaches them: at fsync or close.
    if (::fsync(fd_) != 0 && errno != EINVAL) {
        failWithErrno();
        discard();
        return false;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        failWithErrno();
        discard();
        return false;
    }
    return true;
}

bool AtomicFile::renameIn() {
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return failWithErrno();
    // Forgotten only once renamed: a signal before that still removes it, and one after finds
    // no file under the temporary's name.
    forgetTemporary(slot_);
    slot_ = -1;
    temporary_.clear();
    return true;
}

bool AtomicFile::commit() {
    if (!sync()) return false;
    if (!renameIn()) {
        discard();
        return false;
    }
    // The rename itself lasts once the folder is on disk; a folder that cannot be synced
    // (some network file systems) has still been renamed in.
    const int dir = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return true;
}

void AtomicFile::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
    // Only now: the signal handler removes the temporary until it is gone.
    forgetTemporary(slot_);
    slot_ = -1;
}

Expected<void> AtomicFile::commitAll(const std::vector<AtomicFile *> &files, std::size_t *failedAt) {
    if (files.empty()) return {};
    for (std::size_t i = 0; i < files.size(); ++i)
        if (!files[i]->sync()) {
            if (failedAt) *failedAt = i;
            return Error{files[i]->error()};
        }
    const fs::path folder = folderOf(files.front()->target_);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0)
        while (::flock(dir, LOCK_EX) != 0 && errno == EINTR) {
        }
    sigset_t termination, previous;
    sigemptyset(&termination);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&termination, signal);
    ::pthread_sigmask(SIG_BLOCK, &termination, &previous);
    Expected<void> outcome;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!files[i]->renameIn()) {
            outcome = Error{files[i]->error()};
            if (failedAt) *failedAt = i;
            for (std::size_t j = i; j < files.size(); ++j) files[j]->discard();
            break;
        }
    }
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir); // and the lock with it
    }
    // A signal that came meanwhile is handled now, with the set whole.
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return outcome;
}

Expected<void> writeFileAtomically(const fs::path &target, std::string_view bytes) {
    AtomicFile file(target);
    if (file.open() && file.write(bytes) && file.commit()) return {};
    return Error{file.error()};
}

void removeTemporariesOnTermination() {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction handler {};
        handler.sa_handler = removeTemporariesAndEnd;
        sigemptyset(&handler.sa_mask);
        ::sigaction(signal, &handler, nullptr);
    }
}

void removeStaleTemporaries(const fs::path &target) {
    const std::string prefix = temporaryPrefix(target);
    std::error_code ec;
    for (fs::directory_iterator it(folderOf(target), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        if (processIsGone(writerOf(std::string_view(name).substr(prefix.size())))) fs::remove(it->path(), ec);
        ec.clear();
    }
}

void removeStaleTemporaries(const fs::path &folder, const std::function<bool(std::string_view targetName)> &isTarget) {
    static constexpr std::string_view Infix = ".part-";
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::size_t infix = name.rfind(Infix);
        if (name.size() < 2 || name.front() != '.' || infix == std::string::npos || infix <= 1) continue;
        if (!isTarget(std::string_view(name).substr(1, infix - 1))) continue;
        if (processIsGone(writerOf(std::string_view(name).substr(infix + Infix.size())))) fs::remove(it->path(), ec);
        ec.clear();
    }
}

std::vector<fs::path> temporariesBeside(const fs::path &target, std::string_view temporaryInfix) {
    const fs::path resolved = resolvedTarget(target);
    const std::string prefix = resolved.filename().string() + std::string(temporaryInfix);
    const auto isSuffixLetter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    std::vector<fs::path> found;
    std::error_code ec;
    for (fs::directory_iterator it(folderOf(resolved), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() == prefix.size() + InfixSuffixLength && name.compare(0, prefix.size(), prefix) == 0 &&
            std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), isSuffixLetter))
            found.push_back(it->path());
    }
    return found;
}

} // namespace qm

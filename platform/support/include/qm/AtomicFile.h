#pragma once
// Replacing a file so that its name only ever holds the old content or the whole new one.
//
// The new content goes to a temporary file beside the target (same folder, so the rename stays
// on one file system): ".NAME.part-PID-RANDOM". commit() flushes it, fsyncs it, renames it over
// the target and syncs the folder. Any failure on the way (a full disk, a size limit, a
// read-only file) removes the temporary and leaves the target as it was; error() says why, with
// the system's reason. A temporary left by a writer that died (kill -9, a crash, a power cut) is
// removed by the next open() for the same target, once its process is gone. A writer that tells
// a dead writer's temporaries by a lock of its own names them "NAME" + INFIX + six letters and
// digits instead, finds them with temporariesBeside() and removes them itself.
//
// Use writeFileAtomically for content composed in memory; use the class when a writer streams
// (write() in pieces) or needs a file descriptor of its own (descriptor()).

#include "qm/Expected.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class AtomicFile {
public:
    // An empty `temporaryInfix` names the temporary ".NAME.part-PID-RANDOM", any other one
    // "NAME" + temporaryInfix + six letters and digits.
    explicit AtomicFile(std::filesystem::path target, std::string temporaryInfix = {});
    ~AtomicFile(); // discards the temporary unless committed
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Creates the temporary. Refuses a target that is a folder, a device or another file that is
    // not a regular one, and an existing file that may not be written (read-only). A symbolic
    // link is followed: the file it names is replaced, the link stays.
    bool open();

    // Appends all of `bytes`. After the first failure every later call fails and commit() too.
    bool write(std::string_view bytes);

    // The temporary's descriptor, for a writer that writes itself (-1 before open()). Its own
    // buffers must be flushed before commit(); a failure it saw is passed on with fail().
    int descriptor() const { return fd_; }
    const std::filesystem::path &target() const { return target_; }
    const std::filesystem::path &temporaryPath() const { return temporary_; }

    // Records a failure found by a writer that used descriptor(); commit() then discards.
    void fail(const std::string &reason);

    // Puts the content on disk (fsync) and closes the temporary, which stays until commit(): for
    // a writer that prepares many files before it replaces any. False, with the temporary gone,
    // when that fails.
    bool sync();
    // Makes the content the target's (after sync() when not yet done). False, with the temporary
    // gone and the target untouched, when anything failed.
    bool commit();
    // Removes the temporary; the target stays as it was.
    void discard();

    // Makes each file's content its target's, as one change as far as a process can make it (a
    // paged export's pages and the page that leads to them): the set is renamed in while no
    // other writer commits a set into the same folder (they take turns by a lock on the folder),
    // and a termination signal waits until the last is renamed, so that it leaves the whole
    // earlier set or the whole new one; the folder is synced once. The files must be synced and
    // in one folder. On a failure the files not yet renamed are discarded; the index of the one
    // that failed is returned with its error.
    static Expected<void> commitAll(const std::vector<AtomicFile *> &files, std::size_t *failedAt = nullptr);

    // Why the last step failed: "No space left on device", "the file is read-only".
    const std::string &error() const { return error_; }

private:
    bool failWith(const std::string &reason);
    bool failWithErrno();
    // Renames the synced temporary over the target; false, with the reason kept, when it cannot.
    bool renameIn();

    std::filesystem::path target_;
    std::string temporaryInfix_;
    std::filesystem::path temporary_;
    int fd_ = -1;
    int slot_ = -1; // where a termination signal finds the temporary
    bool failed_ = false;
    std::string error_;
};

// Writes `bytes` as the whole new content of `target` through an AtomicFile; the error holds the
// reason (AtomicFile::error()) when it cannot.
Expected<void> writeFileAtomically(const std::filesystem::path &target, std::string_view bytes);

// Removes the temporaries that dead writers left beside `target`; a live writer's stay.
void removeStaleTemporaries(const std::filesystem::path &target);
// The same for every target in `folder` whose name `isTarget` accepts, in one look at the folder:
// the page files of a paged export, a dead run's among them whatever their number.
void removeStaleTemporaries(const std::filesystem::path &folder,
                            const std::function<bool(std::string_view targetName)> &isTarget);

// The temporaries named with `temporaryInfix` beside `target` (the file a link names, as open()
// writes there), a live writer's as well as a dead one's: telling them apart is the caller's.
std::vector<std::filesystem::path> temporariesBeside(const std::filesystem::path &target,
                                                     std::string_view temporaryInfix);

// For a program: SIGTERM, SIGINT and SIGHUP (where their default action stands) first remove the
// temporaries of the files being written, then end the program as the signal would. Files
// are replaced whole or not at all either way; this keeps a stopped run's folder clean.
void removeTemporariesOnTermination();

} // namespace qm

#pragma once
// One hive kept in an export file. Loading a file that cannot be parsed, or one that was cut
// short, moves it aside (never overwritten) and starts empty; saving writes a new file, flushes
// it and renames it over the old one, so an interrupted save leaves the previous hive intact;
// changes are made under an exclusive lock on a lock file beside the hive, after reading the
// file again, so that two programs writing at once lose nothing. The new files of a writer
// killed in the middle of a save are removed at the next open or save.
//
// A batch gathers the changes of one operation: they apply at once to the hive as this object
// shows it, and are saved together when the batch ends, replayed under the lock over the file as
// it is then (one locked read, at most one save).

#include "qm/registry/RegistryTree.h"
#include "qm/registry/SaveStep.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm::registry {

class HiveFile {
public:
    using ProblemFn = std::function<void(const std::string &)>;
    // A change to the whole hive; false when it changes nothing (and it must then leave the hive
    // as it was). In a batch a change runs twice, now and again when the batch is saved, so it
    // must own everything it uses.
    using Change = std::function<bool(Key &)>;

    HiveFile(std::filesystem::path path, std::string rootName);

    const std::filesystem::path &path() const { return path_; }

    // The hive as it is on disk now (re-read when the file changed since the last look), or as
    // the open batch has changed it. Problems (a file moved aside) go to `problem`.
    const Key &current(const ProblemFn &problem);

    // Locks, re-reads, applies `change` to the hive and saves (no save when the hive came out
    // the same). False when the change said no or the save failed; the file is then as it was.
    // In a batch: applies the change to the batch's hive only, and says what the change said.
    bool modify(const Change &change, const ProblemFn &problem);

    // Batches nest; the outermost end saves. False when the save failed (reported to `problem`);
    // the batch's changes are then gone and the hive is as the file holds it.
    void beginBatch();
    bool endBatch(const ProblemFn &problem);

    // Makes the next save fail after writing this many bytes (for tests of interrupted saves);
    // -1 turns it off. Every save fails so until it is turned off, whichever hive it is for.
    static void failSavesAfterBytesForTesting(long bytes);
    // Called at each step of every save (for tests that kill a writer in the middle of one);
    // an empty function turns it off.
    static void onSaveStepForTesting(std::function<void(SaveStep)> reached);

private:
    // Unusable: the file is there but could not be read or moved aside; it must not be replaced.
    enum class Load { Ok, Unusable };
    Load load(const ProblemFn &problem, bool locked);
    bool save(const Change &change, const ProblemFn &problem);
    void removeLeftoverTemporaries(bool locked);
    std::filesystem::path lockPath() const;

    std::filesystem::path path_;
    std::string rootName_;
    Key hive_;
    struct Stamp {
        bool exists = false;
        std::uintmax_t size = 0;
        std::filesystem::file_time_type time{};
        std::uint64_t inode = 0; // every save renames a new file into place
        friend bool operator==(const Stamp &, const Stamp &) = default;
    } stamp_;
    bool loaded_ = false;

    int batchDepth_ = 0;
    std::unique_ptr<Key> batchHive_; // hive_ with the batch's changes, from its first change on
    std::vector<Change> batchChanges_;
};

} // namespace qm::registry

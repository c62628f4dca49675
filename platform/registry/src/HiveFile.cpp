#include "qm/registry/HiveFile.h"

#include "FileIo.h"
#include "qm/registry/RegFiles.h"

#include <atomic>
#include <optional>
#include <system_error>

namespace qm::registry {

namespace {

std::atomic<long> failSavesAfter{-1};
std::function<void(SaveStep)> &saveStepHook() {
    static std::function<void(SaveStep)> hook;
    return hook;
}

} // namespace

HiveFile::HiveFile(std::filesystem::path path, std::string rootName)
    : path_(std::move(path)), rootName_(std::move(rootName)) {}

void HiveFile::failSavesAfterBytesForTesting(long bytes) { failSavesAfter = bytes; }

void HiveFile::onSaveStepForTesting(std::function<void(SaveStep)> reached) { saveStepHook() = std::move(reached); }

std::filesystem::path HiveFile::lockPath() const { return std::filesystem::path(path_.string() + ".lock"); }

const Key &HiveFile::current(const ProblemFn &problem) {
    if (batchHive_) return *batchHive_;
    if (!loaded_) removeLeftoverTemporaries(false);
    const detail::FileStamp now = detail::statFile(path_);
    if (!loaded_ || Stamp{now.exists, now.size, now.time, now.inode} != stamp_) load(problem, false);
    return hive_;
}

HiveFile::Load HiveFile::load(const ProblemFn &problem, bool locked) {
    const auto keep = [this](Key hive, const detail::FileStamp &stamp) {
        hive_ = std::move(hive);
        stamp_ = Stamp{stamp.exists, stamp.size, stamp.time, stamp.inode};
        loaded_ = true;
    };
    // A file replaced between reading and moving it aside is read again; a bounded number of times,
    // as another program could keep replacing it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto contents = detail::readFile(path_);
        if (!contents) {
            problem(path_.string() + ": " + contents.error().message + "; using an empty hive");
            keep(Key{}, detail::statFile(path_));
            return Load::Unusable;
        }
        if (contents->bytes.empty()) { // missing, or empty: nothing to keep
            keep(Key{}, contents->stamp);
            return Load::Ok;
        }
        auto parsed = parseExportFile(contents->bytes, rootName_);
        if (parsed) {
            keep(std::move(parsed.value()), contents->stamp);
            return Load::Ok;
        }

        const std::string message = path_.string() + " " + parsed.error().message;
        // Moving aside happens under the lock, so that we never move a good file another program
        // has just saved in place of the bad one.
        std::optional<detail::FileLock> lock;
        std::string refusal;
        if (!locked) {
            auto acquired = detail::FileLock::acquire(lockPath());
            if (acquired) lock.emplace(std::move(acquired.value()));
            else refusal = acquired.error().message;
        }
        if (locked || lock) {
            if (detail::statFile(path_) != contents->stamp) continue;
            auto aside = detail::moveAside(path_);
            if (aside) {
                problem(message + "; moved aside to " + aside->string() + ", starting with an empty hive");
                keep(Key{}, detail::FileStamp{});
                return Load::Ok;
            }
            refusal = aside.error().message;
        }
        problem(message + "; left in place (" + refusal + "), using an empty hive");
        keep(Key{}, contents->stamp);
        return Load::Unusable;
    }
    problem(path_.string() + ": keeps changing while it is read; using an empty hive");
    keep(Key{}, detail::statFile(path_));
    return Load::Unusable;
}

void HiveFile::removeLeftoverTemporaries(bool locked) {
    if (detail::leftoverTemporaries(path_).empty()) return;
    // A writer holds the lock for as long as its new file exists: with the lock, every new file
    // there is one whose writer died.
    const std::optional<detail::FileLock> lock = locked ? std::nullopt : detail::FileLock::tryAcquire(lockPath());
    if (!locked && !lock) return; // a writer is at work; the next open or save cleans up
    std::error_code ignored;
    for (const auto &temporary : detail::leftoverTemporaries(path_)) std::filesystem::remove(temporary, ignored);
}

bool HiveFile::modify(const Change &change, const ProblemFn &problem) {
    if (batchDepth_ == 0) return save(change, problem);
    const Key &shown = current(problem);
    if (!batchHive_) batchHive_ = shown.clone();
    if (!change(*batchHive_)) return false;
    batchChanges_.push_back(change);
    return true;
}

void HiveFile::beginBatch() { ++batchDepth_; }

bool HiveFile::endBatch(const ProblemFn &problem) {
    if (batchDepth_ == 0 || --batchDepth_ > 0) return true;
    const std::unique_ptr<Key> batched = std::move(batchHive_);
    const std::vector<Change> changes = std::move(batchChanges_);
    batchChanges_.clear();
    // Changes that cancel out (a value written and deleted again) need no save at all.
    if (changes.empty() || *batched == hive_) return true;
    return save(
        [&changes](Key &hive) {
            for (const Change &change : changes) change(hive);
            return true;
        },
        problem);
}

bool HiveFile::save(const Change &change, const ProblemFn &problem) {
    std::error_code error;
    const std::filesystem::path folder = path_.parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    if (error) {
        problem(path_.string() + ": could not be saved: cannot create its folder: " + error.message());
        return false;
    }
    auto lock = detail::FileLock::acquire(lockPath());
    if (!lock) {
        problem(path_.string() + ": could not be saved: " + lock.error().message);
        return false;
    }
    removeLeftoverTemporaries(true);
    // Always read again under the lock: another program may have saved a file of the same size
    // within the same clock tick.
    if (load(problem, true) != Load::Ok) return false;

    const std::unique_ptr<Key> changed = hive_.clone();
    if (!change(*changed)) return false;
    if (*changed == hive_) return true;
    const std::vector<std::uint8_t> bytes = writeExportFile(*changed, rootName_);
    if (auto saved = detail::saveHive(path_, bytes, {failSavesAfter.load(), saveStepHook()}); !saved) {
        problem(path_.string() + ": could not be saved: " + saved.error().message);
        return false;
    }
    hive_ = std::move(*changed);
    const detail::FileStamp saved = detail::statFile(path_);
    stamp_ = Stamp{saved.exists, saved.size, saved.time, saved.inode};
    return true;
}

} // namespace qm::registry

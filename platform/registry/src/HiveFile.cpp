#include "qm/registry/HiveFile.h"

#include "FileIo.h"
#include "qm/registry/RegFiles.h"

#include <atomic>
#include <optional>
#include <system_error>

namespace qm::registry {

namespace {

std::atomic<long> failSavesAfter{-1};

} // namespace

HiveFile::HiveFile(std::filesystem::path path, std::string rootName)
    : path_(std::move(path)), rootName_(std::move(rootName)) {}

void HiveFile::failSavesAfterBytesForTesting(long bytes) { failSavesAfter = bytes; }

std::filesystem::path HiveFile::lockPath() const { return std::filesystem::path(path_.string() + ".lock"); }

const Key &HiveFile::current(const std::function<void(const std::string &)> &problem) {
    const detail::FileStamp now = detail::statFile(path_);
    if (!loaded_ || Stamp{now.exists, now.size, now.time, now.inode} != stamp_) load(problem, false);
    return hive_;
}

HiveFile::Load HiveFile::load(const std::function<void(const std::string &)> &problem, bool locked) {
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
        if (contents->bytes.empty()) {   // missing, or empty: nothing to keep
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
            if (acquired)
                lock.emplace(std::move(acquired.value()));
            else
                refusal = acquired.error().message;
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

bool HiveFile::modify(const std::function<bool(Key &)> &change,
                      const std::function<void(const std::string &)> &problem) {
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
    // Always read again under the lock: another program may have saved a file of the same size
    // within the same clock tick.
    if (load(problem, true) != Load::Ok) return false;

    const std::unique_ptr<Key> changed = hive_.clone();
    if (!change(*changed)) return false;
    const std::vector<std::uint8_t> bytes = writeExportFile(*changed, rootName_);
    if (auto failure = detail::writeFileAtomically(path_, bytes, failSavesAfter.load())) {
        problem(path_.string() + ": could not be saved: " + failure->message);
        return false;
    }
    hive_ = std::move(*changed);
    const detail::FileStamp saved = detail::statFile(path_);
    stamp_ = Stamp{saved.exists, saved.size, saved.time, saved.inode};
    return true;
}

} // namespace qm::registry

#include "qm/registry/Registry.h"

#include "FileIo.h"
#include "RegText.h"
#include "qm/AsciiCase.h"
#include "qm/registry/HiveFile.h"
#include "qm/registry/RegFiles.h"

#include <array>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

namespace qm::registry {

namespace {

// Searched in both directions, by rootFromName and by rootName.
constexpr std::array<std::pair<Root, std::string_view>, 7> kRootNames{{
    {Root::ClassesRoot, "HKEY_CLASSES_ROOT"},
    {Root::CurrentConfig, "HKEY_CURRENT_CONFIG"},
    {Root::CurrentUser, "HKEY_CURRENT_USER"},
    {Root::DynData, "HKEY_DYN_DATA"},
    {Root::LocalMachine, "HKEY_LOCAL_MACHINE"},
    {Root::PerformanceData, "HKEY_PERFORMANCE_DATA"},
    {Root::Users, "HKEY_USERS"},
}};

// Where a hive keeps the classes that HKEY_CLASSES_ROOT shows.
constexpr std::string_view kClasses = "Software\\Classes";

using ProblemFn = std::function<void(const std::string &)>;

// Names that our files cannot hold, and paths deeper than the registry allows, are refused.
bool acceptableName(std::string_view name) { return name.find('\0') == std::string_view::npos; }

bool acceptablePath(std::string_view path) {
    const std::vector<std::string> names = splitKeyPath(path);
    // The two spare levels are for the "Software\Classes" that classesPath may put in front: 510
    // names here make 512 in the hive.
    if (names.size() + 2 > detail::kMaxKeyDepth) return false;
    // The explicit length of 3 is needed because the set starts with a NUL, which would otherwise
    // end it at once. Line breaks would split a key's line in the file.
    for (const std::string &name : names)
        if (name.find_first_of(std::string_view("\0\r\n", 3)) != std::string::npos) return false;
    return true;
}

// One of a Wine prefix's registry files, read again when it changes. Never written: the classes
// Wine registered are shown as they are. A look-up reads only the part of the file under the
// first name of its path (TypeLib, CLSID, ...): finding one imported library reads a tenth of
// system.reg; listing the classes themselves reads it whole.
class WineHive {
public:
    explicit WineHive(std::filesystem::path path) : path_(std::move(path)) {}

    const Key *find(std::string_view path, const ProblemFn &problem) {
        const detail::FileStamp now = detail::statFile(path_);
        if (now != stamp_) {
            stamp_ = now;
            parts_.clear();
        }
        const std::vector<std::string> names = splitKeyPath(path);
        // The whole file, when a part is not to be told by a plain name or it has been read.
        std::string part = names.empty() || !isPlainKeyName(names.front()) ? std::string() : lowerAscii(names.front());
        if (parts_.count(std::string()) != 0) part.clear();
        auto [entry, added] = parts_.try_emplace(part);
        if (added)
            entry->second = read(part.empty() ? std::string(kClasses) : std::string(kClasses) + "\\" + part, problem);
        const Key *classes = entry->second ? entry->second->find(kClasses) : nullptr;
        return classes ? classes->find(path) : nullptr;
    }

private:
    std::optional<Key> read(const std::string &under, const ProblemFn &problem) {
        auto contents = detail::readFile(path_);
        if (!contents) {
            problem(path_.string() + ": " + contents.error().message + "; its classes are not shown");
            return std::nullopt;
        }
        if (!contents->stamp.exists) return std::nullopt;
        stamp_ = contents->stamp;
        auto parsed = parseWineRegistryFile(contents->bytes, under);
        if (parsed) return std::move(parsed.value());
        problem(path_.string() + " " + parsed.error().message + "; its classes are not shown");
        return std::nullopt;
    }

    std::filesystem::path path_;
    detail::FileStamp stamp_;
    // The parts read, by their first name in lower case; "" the whole file.
    std::map<std::string, std::optional<Key>> parts_;
};

// An empty path leaves a trailing backslash, which splitKeyPath ignores.
std::string classesPath(std::string_view path) { return std::string(kClasses) + "\\" + std::string(path); }

} // namespace

struct Registry::Impl {
    explicit Impl(RegistryLocation where)
        : location(std::move(where)), machine(location.machineHive, "HKEY_LOCAL_MACHINE"),
          user(location.userHive, "HKEY_CURRENT_USER") {
        if (location.winePrefix) {
            wineUser.emplace(*location.winePrefix / "user.reg");
            wineMachine.emplace(*location.winePrefix / "system.reg");
        }
    }

    // The keys of our own hives a root's view is made of, first layer first; none for the roots
    // without a hive. Wine's classes, read by path, come after them (keys).
    std::vector<const Key *> layers(Root root) {
        switch (root) {
        case Root::LocalMachine: return {&machine.current(problem)};
        case Root::CurrentUser: return {&user.current(problem)};
        case Root::ClassesRoot: {
            std::vector<const Key *> found{user.current(problem).find(kClasses),
                                           machine.current(problem).find(kClasses)};
            std::erase(found, nullptr);
            return found;
        }
        default: return {};
        }
    }

    std::vector<const Key *> keys(Root root, std::string_view path) {
        std::vector<const Key *> found;
        for (const Key *layer : layers(root))
            if (const Key *key = layer->find(path)) found.push_back(key);
        // Wine's classes last, each file read as far as the path needs.
        if (root == Root::ClassesRoot)
            for (std::optional<WineHive> *wine : {&wineUser, &wineMachine})
                if (*wine)
                    if (const Key *key = (*wine)->find(path, problem)) found.push_back(key);
        return found;
    }

    std::optional<std::string> writeRefusal(Root root) const {
        switch (root) {
        case Root::LocalMachine:
            if (location.machineReadOnly) return location.machineHive.string() + ": read-only for this user";
            return detail::replaceRefusal(location.machineHive);
        case Root::CurrentUser:
        case Root::ClassesRoot: return detail::replaceRefusal(location.userHive);
        default: return rootName(root) + " has no hive to write to";
        }
    }
    bool writable(Root root) const { return !writeRefusal(root); }

    // Where a write to `root` goes: the hive and the path within it.
    struct Target {
        HiveFile *hive;
        std::string path;
    };
    // The gate for all changes: nothing comes back when the root is not writable or the path is
    // not acceptable. The hive pointer is into this Impl.
    std::optional<Target> target(Root root, std::string_view path) {
        if (!writable(root) || !acceptablePath(path)) return std::nullopt;
        if (root == Root::LocalMachine) return Target{&machine, std::string(path)};
        if (root == Root::CurrentUser) return Target{&user, std::string(path)};
        return Target{&user, classesPath(path)};
    }

    // Without a handler, problems go to the standard error stream.
    void report(const std::string &message) const {
        if (handler) handler(message);
        else std::cerr << "Quillmark registry: " << message << '\n';
    }

    // Declared before the hives because they are constructed from its paths, and members are
    // initialized in order of declaration.
    RegistryLocation location;
    HiveFile machine;
    HiveFile user;
    std::optional<WineHive> wineUser;
    std::optional<WineHive> wineMachine;
    RegistryProblemHandler handler;
    // Captures this, so an Impl must stay at its address; Registry holds it through a pointer.
    const ProblemFn problem = [this](const std::string &message) { report(message); };
};

// Full names in any ASCII case: "hkey_users" is found, a short form such as "HKLM" is not.
std::optional<Root> rootFromName(std::string_view name) {
    const std::string wanted = lowerAscii(std::string(name));
    for (const auto &[root, text] : kRootNames)
        if (lowerAscii(std::string(text)) == wanted) return root;
    return std::nullopt;
}

std::string rootName(Root root) {
    for (const auto &[candidate, text] : kRootNames)
        if (candidate == root) return std::string(text);
    return {};
}

Registry::Registry(RegistryLocation location) : impl_(std::make_unique<Impl>(std::move(location))) {}

Registry::~Registry() = default;

namespace {

// Guards the slot, not the registry in it.
std::mutex instanceMutex;

std::unique_ptr<Registry> &instanceSlot() {
    static std::unique_ptr<Registry> slot;
    return slot;
}

} // namespace

// Made on first use. The reference outlives the lock, so it must not be used after setInstance has
// replaced the registry.
Registry &Registry::instance() {
    const std::lock_guard guard(instanceMutex);
    auto &slot = instanceSlot();
    if (!slot) slot = std::make_unique<Registry>(RegistryLocation::fromEnvironment());
    return *slot;
}

std::unique_ptr<Registry> Registry::setInstance(std::unique_ptr<Registry> registry) {
    const std::lock_guard guard(instanceMutex);
    return std::exchange(instanceSlot(), std::move(registry));
}

void Registry::setProblemHandler(RegistryProblemHandler handler) { impl_->handler = std::move(handler); }

const RegistryLocation &Registry::location() const { return impl_->location; }

bool Registry::keyExists(Root root, std::string_view path) const {
    // A root itself exists even when no hive backs it.
    return splitKeyPath(path).empty() || !impl_->keys(root, path).empty();
}

std::optional<std::vector<std::string>> Registry::subkeys(Root root, std::string_view path) const {
    const std::vector<const Key *> keys = impl_->keys(root, path);
    if (keys.empty()) {
        // A root without layers is an empty key; any other path that no layer has is a missing
        // one.
        if (splitKeyPath(path).empty()) return std::vector<std::string>{};
        return std::nullopt;
    }
    if (keys.size() == 1) return keys.front()->subkeyNames();
    // The union in registry order, spelt as the first layer that has the name spells it.
    std::set<std::string, NameLess> names;
    for (const Key *key : keys)
        for (const auto &entry : key->subkeys()) names.insert(entry.second->name());
    return std::vector<std::string>(names.begin(), names.end());
}

// Layers are searched value by value: a user key that lacks this value does not hide the
// machine's.
std::optional<Value> Registry::value(Root root, std::string_view path, std::string_view name) const {
    for (const Key *key : impl_->keys(root, path))
        if (const Value *found = key->value(name)) return *found;
    return std::nullopt;
}

bool Registry::isWritable(Root root) const { return impl_->writable(root); }

std::optional<std::string> Registry::writeRefusal(Root root) const { return impl_->writeRefusal(root); }

bool Registry::createKey(Root root, std::string_view path) {
    const auto target = impl_->target(root, path);
    if (!target) return false;
    // Looks in the target hive and not in the merged view, so a class that only the machine has is
    // still created for the user.
    if (target->hive->current(impl_->problem).find(target->path)) return true;
    return target->hive->modify(
        [path = target->path](Key &hive) {
            hive.create(path);
            return true;
        },
        impl_->problem);
}

bool Registry::setValue(Root root, std::string_view path, std::string_view name, const Value &value) {
    const auto target = impl_->target(root, path);
    if (!target || !acceptableName(name)) return false;
    // Settings are saved again and again unchanged: a value that is already there costs no save.
    if (const Key *key = target->hive->current(impl_->problem).find(target->path)) {
        // Compared with the target hive alone. An equal value in a lower layer does not count, so
        // the user's own copy is still written.
        const Value *stored = key->value(name);
        if (stored && *stored == value) return true;
    }
    return target->hive->modify(
        [path = target->path, name = std::string(name), value](Key &hive) {
            hive.create(path).setValue(name, value);
            return true;
        },
        impl_->problem);
}

bool Registry::deleteValue(Root root, std::string_view path, std::string_view name) {
    const auto target = impl_->target(root, path);
    if (!target) return false;
    const Key *key = target->hive->current(impl_->problem).find(target->path);
    // False also when the value is visible but comes from a layer that is not written.
    if (!key || !key->value(name)) return false;
    return target->hive->modify(
        [path = target->path, name = std::string(name)](Key &hive) {
            // Looked up again in the tree being changed, as the key found above may no longer be
            // there.
            Key *changed = hive.find(path);
            return changed && changed->removeValue(name);
        },
        impl_->problem);
}

// Checks in order: a root is Denied, a key in no layer is NotFound even where writing is
// impossible, then comes the right to write. Deleting a user's class can bring the machine's key
// of that name back into view.
Registry::DeleteResult Registry::deleteKey(Root root, std::string_view path) {
    const std::vector<std::string> names = splitKeyPath(path);
    if (names.empty()) return DeleteResult::Denied; // a root cannot be deleted
    if (!keyExists(root, path)) return DeleteResult::NotFound;
    const auto target = impl_->target(root, path);
    if (!target) return DeleteResult::Denied;
    const Key *key = target->hive->current(impl_->problem).find(target->path);
    // Under HKEY_CLASSES_ROOT a key only the machine or Wine holds is not ours to delete.
    if (!key) return DeleteResult::Denied;
    // Subkeys that other layers show under the same path do not prevent the deletion.
    if (!key->subkeys().empty()) return DeleteResult::HasSubkeys;

    // The hive is read again under the lock: the key may have changed in between.
    std::vector<std::string> parentNames = splitKeyPath(target->path);
    // Never empty here, since the path has at least one name. For the class "txtfile" the parents
    // are Software and Classes and the last name is "txtfile".
    std::string last = std::move(parentNames.back());
    parentNames.pop_back();
    // Shared with the callback so its verdict can be read after modify. Denied stands if the
    // callback never ran.
    const auto result = std::make_shared<DeleteResult>(DeleteResult::Denied);
    const bool saved = target->hive->modify(
        [parentNames, last, result](Key &hive) {
            Key *parent = &hive;
            for (const std::string &name : parentNames) parent = parent ? parent->find(name) : nullptr;
            const Key *changed = parent ? parent->find(last) : nullptr;
            if (!changed) *result = DeleteResult::NotFound;
            else if (!changed->subkeys().empty()) *result = DeleteResult::HasSubkeys;
            else *result = parent->removeSubkey(last) ? DeleteResult::Deleted : DeleteResult::NotFound;
            return *result == DeleteResult::Deleted;
        },
        impl_->problem);
    // Removed in memory but not saved is reported as Denied; a verdict of NotFound or HasSubkeys
    // passes through.
    return saved || *result != DeleteResult::Deleted ? *result : DeleteResult::Denied;
}

bool Registry::update(Root root, const std::function<bool(Key &rootKey)> &edit) {
    const auto target = impl_->target(root, "");
    if (!target) return false;
    return target->hive->modify(
        [base = target->path, edit](Key &hive) {
            // Keys of the path that are missing (the user's Software\Classes) are made for the edit
            // and taken away again when it changes nothing: a change that says no changes nothing.
            const std::vector<std::string> names = splitKeyPath(base);
            Key *parent = &hive;
            // Counts the leading names already present. With Software there but not Classes it
            // ends at 1, parent is Software, and a refused edit removes Classes with all below it.
            // An empty base has no names, and the edit gets the hive's top key.
            std::size_t existing = 0;
            while (existing < names.size() && parent->find(names[existing])) parent = parent->find(names[existing++]);
            if (edit(hive.create(base))) return true;
            if (existing < names.size()) parent->removeSubkey(names[existing]);
            return false;
        },
        impl_->problem);
}

// Opens a batch on both hives, which commit closes. The registry must outlive the batch.
Registry::Batch::Batch(Registry &registry) : registry_(&registry) {
    registry_->impl_->machine.beginBatch();
    registry_->impl_->user.beginBatch();
}

// A batch left without commit is saved here, and its result is lost.
Registry::Batch::~Batch() { commit(); }

bool Registry::Batch::commit() {
    if (!registry_) return true;
    Impl &impl = *registry_->impl_;
    // Cleared first, so that a second commit, or the destructor after one, ends no batch twice and
    // returns true.
    registry_ = nullptr;
    const bool machineSaved = impl.machine.endBatch(impl.problem);
    // The user's batch is ended first in the expression, so it is closed even when saving the
    // machine's failed.
    return impl.user.endBatch(impl.problem) && machineSaved;
}

} // namespace qm::registry

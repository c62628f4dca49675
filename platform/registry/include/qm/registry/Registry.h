#pragma once
// The registry of the machine, as the program sees it on Linux: HKEY_LOCAL_MACHINE and
// HKEY_CURRENT_USER are hives kept in export files (HiveFile.h); HKEY_CLASSES_ROOT is the merged
// view of both hives' Software\Classes (the user's first) over the registered classes of a Wine
// prefix, read-only, when there is one. The other roots exist and hold nothing.
//
// Every call works on the current contents of the files: a write locks the hive's file, reads
// it again, applies the change and saves it atomically, so two programs writing at once lose
// nothing; a read re-reads a file that changed on disk. An operation of many reads and writes
// runs in a Batch, which makes its writes one save of each hive.

#include "qm/registry/RegistryTree.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::registry {

enum class Root {
    ClassesRoot,
    CurrentConfig,
    CurrentUser,
    DynData,
    LocalMachine,
    PerformanceData,
    Users,
};

// "HKEY_LOCAL_MACHINE" and the other root names, without regard to case.
std::optional<Root> rootFromName(std::string_view name);
std::string rootName(Root root);

struct RegistryLocation {
    std::filesystem::path machineHive; // HKEY_LOCAL_MACHINE's export file
    std::filesystem::path userHive;    // HKEY_CURRENT_USER's export file
    std::optional<std::filesystem::path> winePrefix;
    bool machineReadOnly = false; // as when this user cannot write the machine hive

    // $QUILLMARK_REGISTRY_DIR/{HKEY_LOCAL_MACHINE,HKEY_CURRENT_USER}.reg when set; else
    // /var/lib/quillmark/HKEY_LOCAL_MACHINE.reg and $XDG_CONFIG_HOME (or ~/.config)
    // /quillmark/HKEY_CURRENT_USER.reg. The Wine prefix is $WINEPREFIX, else ~/.wine, when it
    // holds a system.reg.
    static RegistryLocation fromEnvironment();
};

// Told about a hive that could not be parsed (and was moved aside) or could not be saved.
using RegistryProblemHandler = std::function<void(const std::string &message)>;

class Registry {
public:
    explicit Registry(RegistryLocation location);
    ~Registry();
    Registry(const Registry &) = delete;
    Registry &operator=(const Registry &) = delete;

    // The program-wide registry, located from the environment on first use.
    static Registry &instance();
    // Replaces the program-wide registry and hands back the one it replaces (null when none was
    // made yet), so that a test that points it at a temporary folder can put it back.
    static std::unique_ptr<Registry> setInstance(std::unique_ptr<Registry> registry);

    void setProblemHandler(RegistryProblemHandler handler);
    const RegistryLocation &location() const;

    bool keyExists(Root root, std::string_view path) const;
    // Subkey names in registry order; nullopt when the key does not exist.
    std::optional<std::vector<std::string>> subkeys(Root root, std::string_view path) const;
    std::optional<Value> value(Root root, std::string_view path, std::string_view name) const;

    // False when the root cannot be written (a read-only machine hive, a root with no hive, a
    // save that failed). Writes to HKEY_CLASSES_ROOT go to the user's Software\Classes.
    bool isWritable(Root root) const;
    // Why isWritable(root) is false, naming the file or folder and the system's reason; nothing
    // when the root can be written (a save may still fail).
    std::optional<std::string> writeRefusal(Root root) const;
    bool createKey(Root root, std::string_view path);
    // Creates the key (and the keys above it) when it is missing, as RegSetKeyValue does.
    bool setValue(Root root, std::string_view path, std::string_view name, const Value &value);
    bool deleteValue(Root root, std::string_view path, std::string_view name);

    enum class DeleteResult { Deleted, NotFound, HasSubkeys, Denied };
    // Deletes a key that has no subkeys; one with subkeys is refused, as the registry does.
    // Under HKEY_CLASSES_ROOT only the user's key goes; a key that only the machine or Wine
    // holds is Denied.
    DeleteResult deleteKey(Root root, std::string_view path);

    // One change of many keys and values as one save: `edit` gets the root's key (for
    // HKEY_CLASSES_ROOT the user's Software\Classes) as the file holds it under the lock, and
    // returns false when it changes nothing. A program killed at any moment leaves the hive as it
    // was before or after the whole change. In a batch, `edit` runs again when the batch is saved,
    // so it must own everything it uses. False when the root cannot be written, `edit` said no,
    // or the save failed.
    bool update(Root root, const std::function<bool(Key &rootKey)> &edit);

    // While it lives, writes apply at once to the registry as this object shows it and are
    // gathered; they are saved when it ends (or at commit()), replayed over each hive as the file
    // holds it then, under its lock: one locked read and at most one save per hive, and none when
    // the writes cancel out. Writes say whether they would succeed; whether the save did,
    // commit() says, and a failed save is also told to the problem handler. Batches nest.
    class Batch {
    public:
        explicit Batch(Registry &registry);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;
        bool commit();

    private:
        Registry *registry_;
    };

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace qm::registry

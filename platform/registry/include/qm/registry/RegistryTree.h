#pragma once
// One hive in memory: a tree of keys with typed values, as the registry holds them. Key and
// value names keep the case they were created with and compare without regard to case; subkeys
// enumerate sorted by name without regard to case, as the Windows registry gives them.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::registry {

// The registry's own type numbers, so that exported files and values keep their meaning.
enum class ValueType : std::uint32_t {
    None = 0,
    String = 1,
    ExpandString = 2,
    Binary = 3,
    DWord = 4,
    MultiString = 7,
    QWord = 11,
};

// A value as the registry stores it: its type and its bytes. Strings are UTF-8 (our ANSI code
// page) and keep a terminating NUL when the writer gave one, so a reader can tell, as on Windows.
struct Value {
    ValueType type = ValueType::String;
    std::vector<std::uint8_t> data;

    static Value string(std::string_view text, bool terminated = true, ValueType type = ValueType::String);
    static Value dword(std::uint32_t number);
    // The text of a string value without its terminating NUL; nullopt for other types.
    std::optional<std::string> text() const;
    friend bool operator==(const Value &, const Value &) = default;
};

// Compares names the way the registry does: ASCII letters without regard to case.
struct NameLess {
    bool operator()(const std::string &a, const std::string &b) const;
};

class Key {
public:
    explicit Key(std::string name = {}) : name_(std::move(name)) {}

    const std::string &name() const { return name_; }

    // Paths use "\" between names; "" is this key itself. Repeated or edge separators are ignored.
    const Key *find(std::string_view path) const;
    Key *find(std::string_view path);
    Key &create(std::string_view path);       // creates missing keys on the way
    bool removeSubkey(std::string_view name); // this key's direct subkey, with its subtree
    // Puts `subkey` in place of the direct subkey of its name (and that one's subtree), in one step.
    Key &setSubkey(std::unique_ptr<Key> subkey);

    std::vector<std::string> subkeyNames() const; // registry order
    const std::map<std::string, std::unique_ptr<Key>, NameLess> &subkeys() const { return subkeys_; }

    // "" names the default value.
    const Value *value(std::string_view name) const;
    void setValue(std::string_view name, Value value);
    bool removeValue(std::string_view name);
    // Values in the order they were first set (export files list them so).
    const std::vector<std::pair<std::string, Value>> &values() const { return values_; }

    std::unique_ptr<Key> clone() const;
    bool empty() const { return subkeys_.empty() && values_.empty(); }

    // The same names as spelt, the same values in the same order, and the same subtrees: what
    // makes two hives save to the same file.
    friend bool operator==(const Key &a, const Key &b);

private:
    std::string name_;
    std::map<std::string, std::unique_ptr<Key>, NameLess> subkeys_;
    std::vector<std::pair<std::string, Value>> values_;
};

// Splits "A\B\\C\" into {"A", "B", "C"}.
std::vector<std::string> splitKeyPath(std::string_view path);

} // namespace qm::registry

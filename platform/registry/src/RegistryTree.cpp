/*
 * Holds registry keys in memory as a tree that owns its subkeys, with values kept as typed bytes.
 * Paths are split at backslashes and followed name by name; find stops at the first missing name,
 * while create fills it in. Names match without regard to ASCII case but keep the spelling they
 * were given. Subkeys live in a sorted map and values in a list that keeps their order.
 */
#include "qm/registry/RegistryTree.h"

#include <algorithm>

namespace qm::registry {

namespace {

// Upper case, as the registry folds names when it sorts them: "_" sorts after the letters.
unsigned char foldName(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

bool sameName(std::string_view a, std::string_view b) {
    // Folding is byte for byte, so lengths must agree; the check also keeps std::equal from
    // reading past b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return foldName(x) == foldName(y); });
}

} // namespace

Value Value::string(std::string_view text, bool terminated, ValueType type) {
    Value value{type, std::vector<std::uint8_t>(text.begin(), text.end())};
    // The terminator is part of the stored data, so values with and without it compare as
    // different.
    if (terminated) value.data.push_back(0);
    return value;
}

// Little-endian: 0x12345678 is stored as 78 56 34 12.
Value Value::dword(std::uint32_t number) {
    return Value{ValueType::DWord,
                 {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
                  static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)}};
}

std::optional<std::string> Value::text() const {
    if (type != ValueType::String && type != ValueType::ExpandString) return std::nullopt;
    std::size_t length = data.size();
    // Drops one final NUL at most; others stay in the text.
    if (length > 0 && data[length - 1] == 0) --length;
    return std::string(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(length));
}

// Bytes from 0x80 up are not folded, so accented letters that differ in case are different names
// here as in sameName.
bool NameLess::operator()(const std::string &a, const std::string &b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return foldName(x) < foldName(y); });
}

// An empty path gives the key itself.
const Key *Key::find(std::string_view path) const {
    const Key *key = this;
    for (const std::string &name : splitKeyPath(path)) {
        const auto it = key->subkeys_.find(name);
        if (it == key->subkeys_.end()) return nullptr;
        key = it->second.get();
    }
    return key;
}

// The cast is sound because this is not const and the subkeys are owned as non-const keys.
Key *Key::find(std::string_view path) { return const_cast<Key *>(static_cast<const Key *>(this)->find(path)); }

// Keys already on the way are reused with their spelling. The reference stays valid while other
// keys are added, as each key is allocated on its own.
Key &Key::create(std::string_view path) {
    Key *key = this;
    for (std::string &name : splitKeyPath(path)) {
        auto it = key->subkeys_.find(name);
        if (it == key->subkeys_.end()) {
            // Made before the name is moved into the map, which leaves it unspecified.
            auto child = std::make_unique<Key>(name);
            it = key->subkeys_.emplace(std::move(name), std::move(child)).first;
        }
        key = it->second.get();
    }
    return *key;
}

bool Key::removeSubkey(std::string_view name) { return subkeys_.erase(std::string(name)) > 0; }

Key &Key::setSubkey(std::unique_ptr<Key> subkey) {
    Key &placed = *subkey;
    // emplace would leave an existing entry of that name in place, so it is erased first, with
    // everything below it. Pointers into the old subkey end here.
    subkeys_.erase(subkey->name());
    // Moves ownership but not the key, so `placed` still refers to it.
    subkeys_.emplace(subkey->name(), std::move(subkey));
    return placed;
}

std::vector<std::string> Key::subkeyNames() const {
    std::vector<std::string> names;
    names.reserve(subkeys_.size());
    for (const auto &entry : subkeys_) names.push_back(entry.second->name());
    return names;
}

// The pointer leads into the value list; adding or removing values can invalidate it.
const Value *Key::value(std::string_view name) const {
    for (const auto &entry : values_)
        if (sameName(entry.first, name)) return &entry.second;
    return nullptr;
}

void Key::setValue(std::string_view name, Value value) {
    // An existing value keeps its spelling and its place, as the registry keeps them.
    for (auto &entry : values_) {
        if (sameName(entry.first, name)) {
            entry.second = std::move(value);
            return;
        }
    }
    values_.emplace_back(std::string(name), std::move(value));
}

bool Key::removeValue(std::string_view name) {
    const auto it =
        std::find_if(values_.begin(), values_.end(), [&](const auto &entry) { return sameName(entry.first, name); });
    if (it == values_.end()) return false;
    values_.erase(it);
    return true;
}

// A deep copy: the new tree shares no key with this one.
std::unique_ptr<Key> Key::clone() const {
    auto copy = std::make_unique<Key>(name_);
    copy->values_ = values_;
    for (const auto &entry : subkeys_) copy->subkeys_.emplace(entry.first, entry.second->clone());
    return copy;
}

bool operator==(const Key &a, const Key &b) {
    // Stricter than lookup: the spelling of names and the order of values count too. The size
    // check lets std::equal below walk both maps safely in step.
    if (a.name_ != b.name_ || a.values_ != b.values_ || a.subkeys_.size() != b.subkeys_.size()) return false;
    return std::equal(a.subkeys_.begin(), a.subkeys_.end(), b.subkeys_.begin(),
                      [](const auto &x, const auto &y) { return *x.second == *y.second; });
}

// Empty names are skipped, so "\Software\\Classes\" gives Software and Classes, and an empty path
// gives nothing.
std::vector<std::string> splitKeyPath(std::string_view path) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) names.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

} // namespace qm::registry

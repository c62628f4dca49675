#include "catalogue/Regtools.h"

#include <algorithm>
#include <exception>

namespace qm::ui {
namespace {

using qm::registry::Registry;
using qm::registry::Value;
using qm::registry::ValueType;

constexpr char HexDigits[] = "0123456789ABCDEF";

// The name as a buffer of NameBufferChars would hold it: up to an embedded NUL, then at most one
// character fewer than the buffer. Our ANSI code page is UTF-8, so the cut backs off to the start
// of a character rather than leave half of one.
std::string asNameBufferHolds(const std::string &name) {
    std::string kept = name.substr(0, name.find('\0'));
    constexpr std::size_t room = Regtools::NameBufferChars - 1;
    if (kept.size() <= room) return kept;
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(kept[cut]) & 0xC0) == 0x80) --cut;
    kept.resize(cut);
    return kept;
}

bool isStringType(ValueType type) { return type == ValueType::String || type == ValueType::ExpandString; }

} // namespace

Regtools &Regtools::instance() {
    static Regtools regtools;
    return regtools;
}

// The registry stand-in may raise where Windows would refuse (a hive it cannot read, memory):
// every operation here takes that for a refusal, so callers see only the "nothing" results.

std::vector<std::string> Regtools::EnumRegistryKeys(Root root, const std::string &keyPath) const {
    std::vector<std::string> list(1);
    try {
        const auto names = Registry::instance().subkeys(root, keyPath);
        if (!names) return list;
        // The registry hands over every name at once, so the list is sized once instead of in
        // steps of 100.
        const std::size_t count = std::min(names->size(), MaxEnumeratedNames);
        list.reserve(count + 1);
        for (std::size_t index = 0; index < count; ++index) list.push_back(asNameBufferHolds((*names)[index]));
    } catch (const std::exception &) {
        return std::vector<std::string>(1);
    }
    return list;
}

std::string Regtools::GetDefaultValue(Root root, const std::string &keyPath) const {
    try {
        const auto value = Registry::instance().value(root, keyPath, "");
        if (!value || value->data.size() >= ValueBufferBytes || !isStringType(value->type)) return {};
        std::string text(value->data.begin(), value->data.end());
        if (!text.empty() && text.back() == '\0') text.pop_back();
        return text;
    } catch (const std::exception &) {
        return {};
    }
}

bool Regtools::CheckRegistryKey(Root root, const std::string &keyPath) const {
    try {
        return Registry::instance().keyExists(root, keyPath);
    } catch (const std::exception &) {
        return false;
    }
}

bool Regtools::GetKeyValue(const std::string &rootName, const std::string &keyPath, const std::string &valueName,
                           std::string &valueText) const {
    valueText.clear();
    try {
        const auto root = RootKeyFromName(rootName);
        const Registry &registry = Registry::instance();
        if (!root || !registry.keyExists(*root, keyPath)) return false;
        const auto value = registry.value(*root, keyPath, valueName);
        if (!value || value->data.size() >= ValueBufferBytes) return false;
        std::vector<std::uint8_t> data = value->data;
        if (!data.empty() && data.back() == 0) data.pop_back();
        std::string text;
        const bool readsAsText = RegistryDataToText(value->type, data, text);
        valueText = std::move(text);
        return readsAsText;
    } catch (const std::exception &) {
        valueText.clear();
        return false;
    }
}

bool Regtools::UpdateKey(const std::string &rootName, const std::string &keyPath, const std::string &valueName,
                         const std::string &valueText) const {
    try {
        const auto root = RootKeyFromName(rootName);
        if (!root) return false;
        Registry &registry = Registry::instance();
        if (!registry.keyExists(*root, keyPath) && !registry.createKey(*root, keyPath)) return false;
        const std::string text = valueText.empty() ? std::string(" ") : valueText;
        return registry.setValue(*root, keyPath, valueName, Value::string(text, false));
    } catch (const std::exception &) {
        return false;
    }
}

bool Regtools::DeleteKey(const std::string &rootName, const std::string &keyPath, const std::string &valueName) const {
    try {
        const auto root = RootKeyFromName(rootName);
        if (!root) return false;
        Registry &registry = Registry::instance();
        if (!valueName.empty()) {
            return registry.keyExists(*root, keyPath) && registry.deleteValue(*root, keyPath, valueName);
        }
        switch (registry.deleteKey(*root, keyPath)) {
        case Registry::DeleteResult::Deleted: return true;
        case Registry::DeleteResult::HasSubkeys: return DeleteKeyTree(*root, keyPath);
        case Registry::DeleteResult::NotFound:
        case Registry::DeleteResult::Denied: return false;
        }
        return false;
    } catch (const std::exception &) {
        return false;
    }
}

// The registry deletes only keys without subkeys: list the subtree breadth-first, then delete
// from the last listed back to the first, so every key goes after all keys below it.
bool Regtools::DeleteKeyTree(Root root, const std::string &keyPath) const {
    std::vector<std::string> listed{keyPath};
    for (std::size_t next = 0; next < listed.size(); ++next) {
        if (!CheckRegistryKey(root, listed[next])) return false;
        const std::vector<std::string> names = EnumRegistryKeys(root, listed[next]);
        for (std::size_t index = 1; index < names.size(); ++index) listed.push_back(listed[next] + "\\" + names[index]);
    }
    Registry &registry = Registry::instance();
    bool allDeleted = true;
    for (auto key = listed.rbegin(); key != listed.rend(); ++key)
        allDeleted = registry.deleteKey(root, *key) == Registry::DeleteResult::Deleted && allDeleted;
    return allDeleted;
}

std::optional<Root> Regtools::RootKeyFromName(const std::string &rootName) {
    return qm::registry::rootFromName(rootName);
}

bool RegistryDataToText(ValueType type, const std::vector<std::uint8_t> &data, std::string &text) {
    text.clear();
    switch (type) {
    case ValueType::String:
    case ValueType::ExpandString: text.assign(data.begin(), data.end()); return true;
    case ValueType::Binary:
        for (const std::uint8_t byte : data) {
            if (!text.empty()) text += ' ';
            text += HexDigits[byte >> 4];
            text += HexDigits[byte & 0x0F];
        }
        return true;
    case ValueType::DWord: {
        std::uint32_t number = 0;
        for (std::size_t index = std::min<std::size_t>(data.size(), 4); index > 0; --index)
            number = (number << 8) | data[index - 1];
        std::string digits;
        do {
            digits.insert(digits.begin(), HexDigits[number & 0x0F]);
            number >>= 4;
        } while (number != 0);
        text = "&h" + digits;
        return true;
    }
    case ValueType::None:
    case ValueType::MultiString:
    case ValueType::QWord: break;
    }
    return false;
}

} // namespace qm::ui

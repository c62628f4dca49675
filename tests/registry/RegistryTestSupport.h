#pragma once
// What the registry tests share: temporary folders, environment variables changed for one test,
// file bytes, and a listing of a tree that a failed comparison prints readably.

#include "qm/registry/Registry.h"
#include "qm/registry/RegistryTree.h"

#include "RowName.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm::registry::test {

inline const std::filesystem::path kFixtures = std::filesystem::path(QM_FIXTURE_DIR) / "registry";

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qm-registry-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "cannot create a temporary folder";
        path_ = pattern;
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path &path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path &name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Sets or unsets environment variables for the life of the object, then restores them.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;
    ~ScopedEnvironment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) apply(it->first, it->second);
    }
    void set(const std::string &name, const std::optional<std::string> &value) {
        const char *old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        apply(name, value);
    }

private:
    static void apply(const std::string &name, const std::optional<std::string> &value) {
        if (value) ::setenv(name.c_str(), value->c_str(), 1);
        else ::unsetenv(name.c_str());
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

inline std::vector<std::uint8_t> readBytes(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path &path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

inline std::vector<std::uint8_t> utf16leWithMark(std::u16string_view text) {
    std::vector<std::uint8_t> bytes{0xFF, 0xFE};
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

// Hives in `folder`, and the given Wine prefix (none by default, so that a developer's own
// ~/.wine never shows up in a test).
inline RegistryLocation locationIn(const std::filesystem::path &folder,
                                   std::optional<std::filesystem::path> winePrefix = std::nullopt) {
    RegistryLocation location;
    location.machineHive = folder / "HKEY_LOCAL_MACHINE.reg";
    location.userHive = folder / "HKEY_CURRENT_USER.reg";
    location.winePrefix = std::move(winePrefix);
    return location;
}

// A value as "type: data": text types as quoted text with every NUL shown as \0, others in hex.
inline std::string describe(const Value &value) {
    std::string out = std::to_string(static_cast<std::uint32_t>(value.type)) + ": ";
    const bool text = value.type == ValueType::String || value.type == ValueType::ExpandString ||
                      value.type == ValueType::MultiString;
    constexpr std::string_view digits = "0123456789abcdef";
    if (text) out += '"';
    for (const std::uint8_t byte : value.data) {
        if (text && byte == 0) {
            out += "\\0";
        } else if (text) {
            out += static_cast<char>(byte);
        } else {
            out += digits[byte >> 4];
            out += digits[byte & 0x0F];
            out += ' ';
        }
    }
    if (text) out += '"';
    return out;
}

// Every key as its path and every value as "path | name | value", in registry order.
inline std::vector<std::string> listing(const Key &key, const std::string &path = {}) {
    std::vector<std::string> lines;
    if (!path.empty()) lines.push_back(path);
    for (const auto &[name, value] : key.values())
        lines.push_back(path + " | " + (name.empty() ? "@" : name) + " | " + describe(value));
    for (const auto &entry : key.subkeys()) {
        const std::string child = path.empty() ? entry.second->name() : path + "\\" + entry.second->name();
        for (std::string &line : listing(*entry.second, child)) lines.push_back(std::move(line));
    }
    return lines;
}

using qm::tests::RowName;

} // namespace qm::registry::test

#pragma once
// The registry class: every registry access of the program goes through its one program-wide
// instance. It keeps no state; each call opens what it needs and turns any refusal of the
// registry into its "nothing" result (an empty list, an empty text, false), so no failure ever
// leaves it.
//
// The catalogue operations name the root by handle (HKEY_CLASSES_ROOT); the settings operations
// name it as text ("HKEY_CURRENT_USER", any case). Values of 1024 bytes or more read as missing,
// because the program reads every value into a buffer of that size.

#include "qm/registry/Registry.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace qm::ui {

using qm::registry::Root;

class Regtools {
public:
    // Data of this many bytes or more does not fit the reading buffer.
    static constexpr std::size_t ValueBufferBytes = 1024;
    // A subkey name buffer of 260 characters: names are kept to 259 characters.
    static constexpr std::size_t NameBufferChars = 260;
    static constexpr std::size_t MaxEnumeratedNames = 999'999;

    static Regtools &instance();

    // The subkey names in registry order, numbered from 1: element 0 is always "". An empty path
    // enumerates the root itself; a key that does not exist gives the list with element 0 only.
    // A name longer than 259 characters is cut to its first 259 (never inside a UTF-8 character),
    // as the name buffer would hold it; such a name no longer opens, like any other name that
    // did not fit.
    std::vector<std::string> EnumRegistryKeys(Root root, const std::string &keyPath) const;

    // The key's default value as text, less its terminating NUL when it has one; "" when the key
    // or the value is missing, too long, or not a string.
    std::string GetDefaultValue(Root root, const std::string &keyPath) const;

    bool CheckRegistryKey(Root root, const std::string &keyPath) const;

    // True when the value exists, fits the buffer and its type reads as text (RegistryDataToText);
    // `valueText` is "" otherwise. A last byte of 0 is taken for a terminating NUL and dropped
    // before the conversion, whatever the type, so that a string written with or without one reads
    // the same (a double word keeps its number: its last byte is the most significant). Access
    // rights mean nothing here: a read-only hive still reads.
    bool GetKeyValue(const std::string &rootName, const std::string &keyPath, const std::string &valueName,
                     std::string &valueText) const;

    // Creates the key and its missing parents, then writes a string value without terminating
    // NUL; an empty text is written as " ".
    bool UpdateKey(const std::string &rootName, const std::string &keyPath, const std::string &valueName,
                   const std::string &valueText) const;

    // With a value name: deletes that value. Without one: deletes the key with everything below.
    bool DeleteKey(const std::string &rootName, const std::string &keyPath, const std::string &valueName = {}) const;

    // The seven predefined root names, without regard to case; nullopt for any other text.
    static std::optional<Root> RootKeyFromName(const std::string &rootName);

private:
    Regtools() = default;
    bool DeleteKeyTree(Root root, const std::string &keyPath) const;
};

// Turns registry data into text by its type: strings as they are; raw bytes as upper-case
// hexadecimal pairs separated by blanks ("0A FF 10"); a double word as "&h" and its number in
// upper-case hexadecimal without leading zeros ("&h1F"), from its little-endian bytes (fewer than
// four bytes are the low ones). False (and "") for every other type.
bool RegistryDataToText(qm::registry::ValueType type, const std::vector<std::uint8_t> &data, std::string &text);

} // namespace qm::ui

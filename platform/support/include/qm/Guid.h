#pragma once
// The 128-bit identifiers of COM: classes, interfaces, type libraries. One type for the reader,
// the registry, the command line and the component libraries, with one way to read and to write
// their text.

#include "qm/HexDigit.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qm {

struct Guid {
    // In the order the registry form writes them, so that comparing bytes compares the text.
    std::array<std::uint8_t, 16> bytes{};

    bool isNull() const;
    // Registry form, upper case with braces: {17A81689-B04C-11D4-8486-0000E20453C8}.
    std::string toString() const;
    // The registry form in either case, braces optional (both or neither), a dash exactly where
    // the form has one; nullopt for anything else.
    static std::optional<Guid> parse(std::string_view text);
    // The 16 bytes as files and memory hold the structure: the first three fields little-endian,
    // the last eight bytes in order.
    static Guid fromBinary(std::span<const std::uint8_t, 16> stored);

    friend bool operator==(const Guid &, const Guid &) = default;
    friend auto operator<=>(const Guid &, const Guid &) = default;
};

// For identifiers written in the source: a malformed literal fails to compile.
consteval Guid guid(const char (&text)[39]) {
    auto hex = [](char c) -> std::uint8_t {
        const int value = hexDigitValue(c);
        if (value < 0) throw "not a hexadecimal digit";
        return static_cast<std::uint8_t>(value);
    };
    if (text[0] != '{' || text[37] != '}' || text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-')
        throw "not a {xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx} identifier";
    Guid g;
    std::size_t out = 0;
    for (std::size_t i = 1; i < 37; ++i) {
        if (text[i] == '-') continue;
        g.bytes[out] = static_cast<std::uint8_t>(hex(text[i]) << 4 | hex(text[i + 1]));
        ++out;
        ++i;
    }
    return g;
}

struct GuidHash {
    std::size_t operator()(const Guid &g) const;
};

} // namespace qm

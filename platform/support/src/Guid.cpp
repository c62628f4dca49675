/*
 * Converts 16-byte identifiers to and from registry text, reads their stored binary form and
 * hashes them. Bytes are held in the order the text shows them, so parsing and printing run
 * straight through and only the binary form needs reordering.
 */
#include "qm/Guid.h"

#include "qm/HexDigit.h"

#include <algorithm>

namespace qm {
namespace {

constexpr char Digits[] = "0123456789ABCDEF";
constexpr std::size_t RegistryFormLength = 36; // without braces

// Offsets in the text without braces, where the dashes toString puts before bytes 4, 6, 8 and 10
// fall.
bool isDashPosition(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

} // namespace

bool Guid::isNull() const {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

std::string Guid::toString() const {
    std::string text;
    text.reserve(RegistryFormLength + 2);
    text += '{';
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += Digits[bytes[i] >> 4];
        text += Digits[bytes[i] & 0x0F];
    }
    text += '}';
    return text;
}

std::optional<Guid> Guid::parse(std::string_view text) {
    // Braces come off only as a pair; a lone one leaves 37 characters, which the length check
    // refuses.
    if (text.size() == RegistryFormLength + 2 && text.front() == '{' && text.back() == '}')
        text = text.substr(1, RegistryFormLength);
    if (text.size() != RegistryFormLength) return std::nullopt;
    Guid g;
    std::size_t out = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isDashPosition(i)) {
            if (text[i] != '-') return std::nullopt;
            continue;
        }
        // A pair never straddles a dash position: every field has an even number of digits.
        const int high = hexDigitValue(text[i]);
        // The last pair starts at 34, so i + 1 stays inside the text.
        const int low = hexDigitValue(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        g.bytes[out++] = static_cast<std::uint8_t>(high << 4 | low);
        ++i;
    }
    return g;
}

Guid Guid::fromBinary(std::span<const std::uint8_t, 16> stored) {
    // The first three fields (4, 2 and 2 bytes) are stored lowest byte first: 78 56 34 12 becomes
    // 12 34 56 78.
    static constexpr std::array<std::size_t, 16> TextOrder = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    Guid g;
    for (std::size_t i = 0; i < TextOrder.size(); ++i) g.bytes[i] = stored[TextOrder[i]];
    return g;
}

std::size_t GuidHash::operator()(const Guid &g) const {
    // FNV-1a: identifiers are random enough that any mixing of all bytes serves.
    std::size_t hash = 14695981039346656037ULL;
    for (std::uint8_t b : g.bytes) hash = (hash ^ b) * 1099511628211ULL;
    return hash;
}

} // namespace qm

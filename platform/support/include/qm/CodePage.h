#pragma once
// Names and help strings in a type library are 8-bit text in the code page of the library's
// locale. These turn that text into UTF-8 without losing anything: every byte sequence decodes,
// and in single-byte code pages distinct bytes always give distinct characters.

#include <cstdint>
#include <span>
#include <string>

namespace qm {

// The ANSI code page Windows uses for a locale; 1252 for the neutral locale and for languages
// that have no ANSI code page of their own.
std::uint32_t codePageForLcid(std::uint32_t lcid);

// Decodes to UTF-8. NUL bytes are kept as U+0000. Bytes a single-byte code page leaves undefined
// become U+0080+n (their Latin-1 value); a byte that cannot start or finish a double-byte
// character becomes U+FFFD. Unknown code pages are read as 1252.
std::string decodeText(std::span<const std::uint8_t> bytes, std::uint32_t codePage);

inline std::string decodeLibraryText(std::span<const std::uint8_t> bytes, std::uint32_t lcid) {
    return decodeText(bytes, codePageForLcid(lcid));
}

} // namespace qm

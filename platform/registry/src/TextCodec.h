#pragma once
// Conversions between the encodings registry files use and the UTF-8 the tree holds. They are
// lossless for whatever the tree holds: bytes that are not UTF-8 travel through UTF-16 as the
// unpaired low surrogates U+DC80..U+DCFF, and come back as the same bytes.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm::registry::text {

std::string utf16ToUtf8(std::u16string_view units);
std::string utf16leToUtf8(std::span<const std::uint8_t> bytes); // an odd last byte reads as U+FFFD
std::u16string utf8ToUtf16(std::string_view bytes);
std::vector<std::uint8_t> utf8ToUtf16le(std::string_view bytes);

// ANSI text from a REGEDIT4 file or other 8-bit source: UTF-8 when it is valid UTF-8 (our ANSI
// code page), else Windows-1252.
std::string ansiToUtf8(std::string_view bytes);

} // namespace qm::registry::text

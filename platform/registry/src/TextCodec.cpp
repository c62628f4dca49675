/*
 * Converts registry text between UTF-8, UTF-16 and the ANSI code page. Bytes that are not valid
 * UTF-8 survive the way to UTF-16 and back: each becomes a lone low surrogate, which unitsToUtf8
 * turns into the same byte again. Other unpaired surrogates become the replacement character.
 */
#include "TextCodec.h"

#include "qm/CodePage.h"
#include "qm/Utf8.h"

namespace qm::registry::text {

namespace {

// A stray byte 0xE9 travels as U+DCE9.
constexpr char16_t kEscapedByteBase = 0xDC00; // U+DC80..U+DCFF carry the bytes 0x80..0xFF

// UTF-16 code units, from wherever `unitAt` takes them, as UTF-8. Hives are megabytes of mostly
// ASCII text, so the output is sized once (three bytes a unit at most) and written in place.
template <class UnitAt>
std::string unitsToUtf8(std::size_t count, const UnitAt &unitAt) {
    // A surrogate pair needs four bytes for two units, which is within the bound too.
    std::string out(count * 3, '\0');
    char *end = out.data();
    for (std::size_t i = 0; i < count; ++i) {
        const char16_t unit = unitAt(i);
        if (unit < 0x80) {
            *end++ = static_cast<char>(unit);
            continue;
        }
        // Zero past the end, so a high surrogate in last place finds no partner.
        const char16_t next = i + 1 < count ? unitAt(i + 1) : char16_t{0};
        if (unit >= 0xD800 && unit <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. Pairs are tested before
            // escaped bytes, since a pair's second half may itself lie in U+DC80..U+DCFF.
            end = utf8::put(end, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{next} - 0xDC00));
            ++i;
        } else if (unit >= kEscapedByteBase + 0x80 && unit <= kEscapedByteBase + 0xFF) {
            *end++ = static_cast<char>(unit - kEscapedByteBase);
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            // A surrogate that is neither half of a pair nor an escaped byte has no UTF-8 form.
            end = utf8::put(end, utf8::Replacement);
        } else {
            end = utf8::put(end, unit);
        }
    }
    // Cuts the unused tail off the estimate.
    out.resize(static_cast<std::size_t>(end - out.data()));
    return out;
}

} // namespace

std::string utf16ToUtf8(std::u16string_view units) {
    return unitsToUtf8(units.size(), [&](std::size_t i) { return units[i]; });
}

std::string utf16leToUtf8(std::span<const std::uint8_t> bytes) {
    // An odd last byte is left out of the units and marked by a replacement character after them.
    std::string out = unitsToUtf8(
        bytes.size() / 2, [&](std::size_t i) { return static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)); });
    if (bytes.size() % 2 != 0) utf8::append(out, utf8::Replacement);
    return out;
}

std::u16string utf8ToUtf16(std::string_view bytes) {
    std::u16string units;
    units.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const utf8::Sequence decoded = utf8::decode(bytes, i);
        // Going on by one byte lets decoding pick up again at the next valid character.
        if (!decoded.wellFormed) {
            // Each byte of an ill-formed sequence is kept on its own.
            units += static_cast<char16_t>(kEscapedByteBase + static_cast<std::uint8_t>(bytes[i]));
            ++i;
            continue;
        }
        const char32_t cp = decoded.codePoint;
        if (cp >= 0x10000) {
            // Splits the 20 bits above 0x10000: U+1F600 leaves 0xF600, whose upper ten bits 0x3D
            // give D83D and lower ten 0x200 give DE00.
            units += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(cp);
        }
        i += decoded.length;
    }
    return units;
}

// Gives the same units as utf8ToUtf16, written straight as bytes with the low one first: U+20AC
// becomes AC 20. No terminator is added.
std::vector<std::uint8_t> utf8ToUtf16le(std::string_view bytes) {
    // Sized once: an input byte gives at most one unit, and four bytes at most two.
    std::vector<std::uint8_t> out(bytes.size() * 2);
    std::size_t end = 0;
    const auto put = [&](char16_t unit) {
        out[end++] = static_cast<std::uint8_t>(unit & 0xFF);
        out[end++] = static_cast<std::uint8_t>(unit >> 8);
    };
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<std::uint8_t>(bytes[i]);
        // ASCII skips the decoder, which saves a call for most of a typical hive.
        if (lead < 0x80) {
            put(lead);
            ++i;
            continue;
        }
        const utf8::Sequence decoded = utf8::decode(bytes, i);
        if (!decoded.wellFormed) {
            // lead is at least 0x80 here, so the unit falls in the range unitsToUtf8 turns back
            // into a byte.
            put(static_cast<char16_t>(kEscapedByteBase + lead));
            ++i;
            continue;
        }
        const char32_t cp = decoded.codePoint;
        if (cp >= 0x10000) {
            put(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            put(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            put(static_cast<char16_t>(cp));
        }
        i += decoded.length;
    }
    out.resize(end);
    return out;
}

std::string ansiToUtf8(std::string_view bytes) {
    // The choice is made for the whole text: one invalid byte has all of it read as code page
    // 1252. E9 alone becomes C3 A9, while the bytes C3 A9 are valid already and stay.
    if (utf8::isValid(bytes)) return std::string(bytes);
    return decodeText(std::span(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()), 1252);
}

} // namespace qm::registry::text

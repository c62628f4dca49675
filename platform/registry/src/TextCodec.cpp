#include "TextCodec.h"

#include "qm/CodePage.h"

#include <array>
#include <optional>

namespace qm::registry::text {

namespace {

constexpr char16_t kEscapedByteBase = 0xDC00;   // U+DC80..U+DCFF carry the bytes 0x80..0xFF
constexpr char32_t kReplacement = 0xFFFD;

// The length and code point of one well-formed UTF-8 sequence at `at`, or nullopt.
struct Decoded {
    char32_t codePoint;
    std::size_t length;
};

std::optional<Decoded> decodeOne(std::string_view bytes, std::size_t at) {
    const auto lead = static_cast<std::uint8_t>(bytes[at]);
    if (lead < 0x80) return Decoded{lead, 1};
    std::size_t length = 0;
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07u;
    } else {
        return std::nullopt;
    }
    if (bytes.size() - at < length) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<std::uint8_t>(bytes[at + k]);
        if ((next & 0xC0u) != 0x80u) return std::nullopt;
        value = (value << 6) | (next & 0x3Fu);
    }
    constexpr std::array<char32_t, 5> smallest{0, 0, 0x80, 0x800, 0x10000};
    if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return Decoded{value, length};
}


} // namespace

bool isValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const auto decoded = decodeOne(bytes, i);
        if (!decoded) return false;
        i += decoded->length;
    }
    return true;
}

void appendUtf8(std::string &out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

namespace {

// Writes the UTF-8 of `cp` at `out` and returns the end; at most four bytes.
char *putUtf8(char *out, char32_t cp) {
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// UTF-16 code units, from wherever `unitAt` takes them, as UTF-8. Hives are megabytes of mostly
// ASCII text, so the output is sized once (three bytes a unit at most) and written in place.
template <class UnitAt>
std::string unitsToUtf8(std::size_t count, const UnitAt &unitAt) {
    std::string out(count * 3, '\0');
    char *end = out.data();
    for (std::size_t i = 0; i < count; ++i) {
        const char16_t unit = unitAt(i);
        if (unit < 0x80) {
            *end++ = static_cast<char>(unit);
            continue;
        }
        const char16_t next = i + 1 < count ? unitAt(i + 1) : char16_t{0};
        if (unit >= 0xD800 && unit <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
            end = putUtf8(end, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{next} - 0xDC00));
            ++i;
        } else if (unit >= kEscapedByteBase + 0x80 && unit <= kEscapedByteBase + 0xFF) {
            *end++ = static_cast<char>(unit - kEscapedByteBase);
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            end = putUtf8(end, kReplacement);
        } else {
            end = putUtf8(end, unit);
        }
    }
    out.resize(static_cast<std::size_t>(end - out.data()));
    return out;
}

} // namespace

std::string utf16ToUtf8(std::u16string_view units) {
    return unitsToUtf8(units.size(), [&](std::size_t i) { return units[i]; });
}

std::string utf16leToUtf8(std::span<const std::uint8_t> bytes) {
    std::string out = unitsToUtf8(bytes.size() / 2, [&](std::size_t i) {
        return static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    });
    if (bytes.size() % 2 != 0) appendUtf8(out, kReplacement);
    return out;
}

std::u16string utf8ToUtf16(std::string_view bytes) {
    std::u16string units;
    units.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const auto decoded = decodeOne(bytes, i);
        if (!decoded) {
            units += static_cast<char16_t>(kEscapedByteBase + static_cast<std::uint8_t>(bytes[i]));
            ++i;
            continue;
        }
        const char32_t cp = decoded->codePoint;
        if (cp >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(cp);
        }
        i += decoded->length;
    }
    return units;
}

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
        if (lead < 0x80) {
            put(lead);
            ++i;
            continue;
        }
        const auto decoded = decodeOne(bytes, i);
        if (!decoded) {
            put(static_cast<char16_t>(kEscapedByteBase + lead));
            ++i;
            continue;
        }
        const char32_t cp = decoded->codePoint;
        if (cp >= 0x10000) {
            put(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            put(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            put(static_cast<char16_t>(cp));
        }
        i += decoded->length;
    }
    out.resize(end);
    return out;
}

std::string ansiToUtf8(std::string_view bytes) {
    if (isValidUtf8(bytes)) return std::string(bytes);
    return decodeText(std::span(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()), 1252);
}

} // namespace qm::registry::text

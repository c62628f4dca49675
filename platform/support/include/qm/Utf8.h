#pragma once
// UTF-8, the encoding of every string the program holds: reading one character at a time with
// ill-formed input made visible, and writing code points. Inline, because the JSON dump and the
// registry's hives call these for every character that is not ASCII.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm::utf8 {

inline constexpr char32_t Replacement = 0xFFFD;
inline constexpr std::string_view ReplacementText = "\xEF\xBF\xBD";

struct Sequence {
    std::size_t length; // bytes taken: the whole character, or the ill-formed prefix to replace
    char32_t codePoint; // Replacement when ill-formed
    bool wellFormed;
};

// The sequence starting at text[at], which must be inside text. An ill-formed one stops at its
// first byte that cannot continue it, so that each maximal ill-formed prefix becomes one
// replacement character and the next character is not swallowed. A caller that keeps ill-formed
// bytes one by one takes only the first and reads on from the next.
constexpr Sequence decode(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return {1, lead, true};
    std::size_t continuations = 0;
    char32_t value = 0;
    // The second byte's range excludes overlong forms, surrogates and values past U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuations = 1;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuations = 2;
        value = lead & 0x0Fu;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuations = 3;
        value = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {1, Replacement, false};
    }
    std::size_t length = 1;
    for (std::size_t k = 0; k < continuations; ++k, ++length) {
        if (at + length >= text.size()) return {length, Replacement, false};
        const auto next = static_cast<unsigned char>(text[at + length]);
        if (next < low || next > high) return {length, Replacement, false};
        value = (value << 6) | (next & 0x3Fu);
        low = 0x80;
        high = 0xBF;
    }
    return {length, value, true};
}

constexpr bool isValid(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const Sequence sequence = decode(text, i);
        if (!sequence.wellFormed) return false;
        i += sequence.length;
    }
    return true;
}

// Writes the UTF-8 of codePoint at out, at most four bytes, and returns the end. Surrogates and
// values past U+10FFFF are no characters and are written as the replacement character.
constexpr char *put(char *out, char32_t codePoint) {
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) codePoint = Replacement;
    if (codePoint < 0x80) {
        *out++ = static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        *out++ = static_cast<char>(0xC0 | (codePoint >> 6));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (codePoint >> 12));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (codePoint >> 18));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return out;
}

inline void append(std::string &out, char32_t codePoint) {
    std::array<char, 4> encoded{};
    const char *end = put(encoded.data(), codePoint);
    out.append(encoded.data(), static_cast<std::size_t>(end - encoded.data()));
}

} // namespace qm::utf8

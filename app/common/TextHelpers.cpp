/*
 * Compares texts as lists of case-folded characters and cuts them by bytes. characters() decodes a
 * text once and notes for each character where its bytes begin; the searches work on indexes into
 * that list. byteOffset() turns an index back into a position in the original text, so the pieces
 * returned keep their own letter case and are not cut inside a character. TrimSpaces needs none of
 * this and works on the bytes directly.
 */
#include "common/TextHelpers.h"

#include <cstddef>
#include <cstdint>
#include <cwctype>
#include <exception>
#include <optional>
#include <vector>

namespace qm {
namespace {

// One character of a text: its case-folded code point and where its bytes begin.
struct Character {
    std::uint32_t folded;
    std::size_t offset;
};

// Bytes that do not decode get values above the Unicode range, so they match only themselves.
constexpr std::uint32_t UndecodedByte = 0x110000;

// One code point folds to exactly one, so folding leaves the number of characters as it is, and
// "ß" does not match "ss". Undecoded bytes are passed through because towlower is defined only for
// valid wide characters.
std::uint32_t fold(std::uint32_t codePoint) {
    if (codePoint >= UndecodedByte) return codePoint;
    return static_cast<std::uint32_t>(std::towlower(static_cast<std::wint_t>(codePoint)));
}

// The length of a well-formed UTF-8 sequence starting at `at`, with its code point; 0 when the
// bytes there do not form one (overlong forms and surrogates included).
std::size_t decodeOne(const std::string &text, std::size_t at, std::uint32_t &codePoint) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    // The smallest code point that needs this length. The bytes C0 AF decode to 0x2F, which is
    // below 0x80 and fits one byte, so the check at the end refuses them.
    std::uint32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        minimum = 0x80;
        codePoint = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        minimum = 0x800;
        codePoint = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        minimum = 0x10000;
        codePoint = lead & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: for C3 A9 the lead leaves 3, and 3 * 64 + 0x29
        // gives 0xE9, "é".
        codePoint = (codePoint << 6) | (byte(at + i) & 0x3Fu);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return length;
}

std::vector<Character> characters(const std::string &text) {
    std::vector<Character> result;
    result.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        std::uint32_t codePoint = 0;
        std::size_t length = decodeOne(text, at, codePoint);
        if (length == 0) {
            // Only this one byte is consumed, so decoding resumes at the next. A lone FF becomes
            // 0x1100FF.
            codePoint = UndecodedByte + static_cast<unsigned char>(text[at]);
            length = 1;
        }
        result.push_back({fold(codePoint), at});
        at += length;
    }
    return result;
}

// The caller makes sure that from + part.size() does not exceed text.size(); nothing is checked
// here.
bool sameFrom(const std::vector<Character> &text, std::size_t from, const std::vector<Character> &part) {
    for (std::size_t i = 0; i < part.size(); ++i)
        if (text[from + i].folded != part[i].folded) return false;
    return true;
}

// The character index of the first occurrence; an empty part is found at the first position.
std::optional<std::size_t> firstOccurrence(const std::vector<Character> &text, const std::vector<Character> &part) {
    if (part.size() > text.size()) return std::nullopt;
    for (std::size_t from = 0; from + part.size() <= text.size(); ++from)
        if (sameFrom(text, from, part)) return from;
    return std::nullopt;
}

// An index just past the last character stands for the end of the text. TextAfter gets there when
// the separator closes the text: "50%" split at "%" asks for index 3 and yields "".
std::size_t byteOffset(const std::vector<Character> &chars, std::size_t index, const std::string &text) {
    return index < chars.size() ? chars[index].offset : text.size();
}

} // namespace

bool StartsWith(const std::string &text, const std::string &part) {
    try {
        const auto found = firstOccurrence(characters(text), characters(part));
        return found && *found == 0;
    } catch (const std::exception &) {
        return false;
    }
}

bool EndsWith(const std::string &text, const std::string &part) {
    try {
        const std::vector<Character> chars = characters(text);
        const std::vector<Character> partChars = characters(part);
        // Without this check the unsigned subtraction below would wrap round to a huge start
        // index.
        if (partChars.size() > chars.size()) return false;
        return sameFrom(chars, chars.size() - partChars.size(), partChars);
    } catch (const std::exception &) {
        return false;
    }
}

bool Contains(const std::string &text, const std::string &part) {
    try {
        return firstOccurrence(characters(text), characters(part)).has_value();
    } catch (const std::exception &) {
        return false;
    }
}

std::string TextBefore(const std::string &text, const std::string &separator) {
    try {
        const std::vector<Character> chars = characters(text);
        const auto found = firstOccurrence(chars, characters(separator));
        if (!found) return {};
        return text.substr(0, byteOffset(chars, *found, text));
    } catch (const std::exception &) {
        return {};
    }
}

std::string TextAfter(const std::string &text, const std::string &separator) {
    try {
        const std::vector<Character> chars = characters(text);
        const std::vector<Character> separatorChars = characters(separator);
        const auto found = firstOccurrence(chars, separatorChars);
        if (!found) return {};
        // The separator is skipped by its length in characters, not bytes. For "a::B" and "::" it
        // is found at 1, and 1 + 2 leads to "B". An empty separator is found at 0, so the whole
        // text comes back, while TextBefore gives "".
        return text.substr(byteOffset(chars, *found + separatorChars.size(), text));
    } catch (const std::exception &) {
        return {};
    }
}

std::string TrimSpaces(const std::string &text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    // A character other than a space exists here, so the search from the end succeeds too. Tabs
    // and line breaks count as text and stay.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace qm

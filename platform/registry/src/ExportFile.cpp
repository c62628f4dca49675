// Registry-editor export files: the format our hives are kept in.

#include "qm/registry/RegFiles.h"

#include "RegText.h"
#include "TextCodec.h"

#include "qm/AsciiCase.h"
#include "qm/Utf8.h"

#include <utility>

namespace qm::registry {

using detail::LineCursor;
using detail::lineError;
using detail::startsWith;
using detail::trim;
using detail::trimLeft;

namespace {

constexpr std::string_view kHeader5 = "Windows Registry Editor Version 5.00";
constexpr std::string_view kHeader4 = "REGEDIT4";
// Comment lines, which registry editors skip. A file we write opens with the first and ends with
// the second; a file that opens so but lacks the end was cut short (a copy that stopped, a disk
// that filled), however cleanly it ends at a line. Files without the opening line (older hives,
// files from other programs) are read as they are.
constexpr std::string_view kWholeFileNote = "; Quillmark hive: whole when its last line is \"; End of hive\"";
constexpr std::string_view kEndLine = "; End of hive";

std::string_view asChars(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char *>(bytes.data()), bytes.size()};
}

// Registry editors write UTF-16LE with a byte order mark; REGEDIT4 files are ANSI; people and
// other tools write UTF-8, with or without a byte order mark.
std::string decodeFileText(std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return text::utf16leToUtf8(bytes.subspan(2));
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return text::ansiToUtf8(asChars(bytes.subspan(3)));
    // The header starts with an ASCII letter: a zero byte after it means UTF-16LE without a mark.
    if (bytes.size() >= 2 && bytes[0] != 0 && bytes[1] == 0) return text::utf16leToUtf8(bytes);
    return text::ansiToUtf8(asChars(bytes));
}

// A quoted name or string after its opening quote; the text and what follows the closing quote.
// Only \\ and \" are escapes in registry editors' files; we also write \r and \n in value names,
// which no string value needs (such values are written as hex). Any other backslash stays.
std::optional<std::pair<std::string, std::string_view>> readQuoted(std::string_view line) {
    std::string text;
    for (std::size_t i = 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') return std::pair{std::move(text), line.substr(i + 1)};
        if (c == '\\' && i + 1 < line.size()) {
            const char next = line[++i];
            if (next == 'n') {
                text += '\n';
            } else if (next == 'r') {
                text += '\r';
            } else {
                if (next != '\\' && next != '"') text += '\\';
                text += next;
            }
            continue;
        }
        text += c;
    }
    return std::nullopt;
}

struct Section {
    bool seen = false;
    Key *key = nullptr; // null in a deletion section or a skipped section of another root
};

Expected<Section> readSection(std::string_view line, std::size_t number, std::string_view root, OtherRoots otherRoots,
                              Key &hive) {
    const std::size_t close = line.rfind(']');
    if (close == std::string_view::npos) return Error{lineError(number, "key section without a closing bracket")};
    if (!trim(line.substr(close + 1)).empty()) return Error{lineError(number, "text after the key section")};
    std::string_view path = line.substr(1, close - 1);
    const bool deletion = startsWith(path, "-");
    if (deletion) path.remove_prefix(1);
    std::vector<std::string> names = splitKeyPath(path);
    if (names.empty()) return Error{lineError(number, "key section without a key name")};
    if (names.size() > detail::kMaxKeyDepth + 1) return Error{lineError(number, "key path too deep")};
    if (lowerAscii(names.front()) != lowerAscii(std::string(root))) {
        if (otherRoots == OtherRoots::Skipped) return Section{true, nullptr};
        // A hive's file holds its own root alone: keys of another would be lost at its next
        // save, so such a file is taken for a damaged one (and set aside whole).
        return Error{lineError(number, "a key of " + names.front() + " in the file of " + std::string(root))};
    }

    Key *key = &hive;
    if (deletion) {
        // Deleting the root itself is refused by registry editors; we ignore it likewise.
        for (std::size_t i = 1; key && i + 1 < names.size(); ++i) key = key->find(names[i]);
        if (key && names.size() > 1) key->removeSubkey(names.back());
        return Section{true, nullptr};
    }
    for (std::size_t i = 1; i < names.size(); ++i) key = &key->create(names[i]);
    return Section{true, key};
}


// The note, or the start of it in a file cut within it (the half character of a cut between the
// two bytes of one decodes as a replacement character, after the carriage return when the cut
// halved the line feed).
bool isWholeFileNote(std::string_view line) {
    constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    if (line.size() >= kReplacement.size() && line.substr(line.size() - kReplacement.size()) == kReplacement)
        line.remove_suffix(kReplacement.size());
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line.size() >= 3 && startsWith(kWholeFileNote, line);
}

// Text types in hex are UTF-16LE in 5.00 files and ANSI in REGEDIT4 files.
std::string readHexText(const std::vector<std::uint8_t> &bytes, bool unicode) {
    return unicode ? text::utf16leToUtf8(bytes) : text::ansiToUtf8(asChars(bytes));
}

// One value line (with its continuation lines). Applies it to `key` when there is one.
Expected<void> readValue(std::string_view line, LineCursor &lines, bool unicode, Key *key) {
    const std::size_t number = lines.number();
    std::string name;
    std::string_view rest;
    if (line.front() == '@') {
        rest = line.substr(1);
    } else {
        auto quoted = readQuoted(line);
        if (!quoted) return Error{lineError(number, "value name without a closing quote")};
        name = std::move(quoted->first);
        rest = quoted->second;
    }
    rest = trimLeft(rest);
    if (!startsWith(rest, "=")) return Error{lineError(number, "value name without \"=\"")};
    rest = trimLeft(rest.substr(1));

    Value value;
    if (trim(rest) == "-") {
        if (key) key->removeValue(name);
        return {};
    }
    if (startsWith(rest, "\"")) {
        auto quoted = readQuoted(rest);
        if (!quoted) return Error{lineError(number, "string without a closing quote")};
        if (!trim(quoted->second).empty()) return Error{lineError(number, "text after the string")};
        value = Value::string(quoted->first);
    } else {
        auto data = detail::parseNumberOrHexValue(
            rest, lines, number, [&](const std::vector<std::uint8_t> &bytes) { return readHexText(bytes, unicode); });
        if (!data) return data.error();
        value = std::move(data.value());
    }
    if (key) key->setValue(name, std::move(value));
    return {};
}

// --- writing ---

void appendQuoted(std::string &out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += c;
        }
    }
    out += '"';
}

// A string value that reads back unchanged from "..." text: one terminating NUL, no other, no
// line breaks, valid UTF-8. Anything else is written as hex(1) so that nothing is lost.
bool writableAsText(const Value &value) {
    if (value.type != ValueType::String || value.data.empty() || value.data.back() != 0) return false;
    const std::string_view body = asChars(std::span(value.data).first(value.data.size() - 1));
    return body.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos && utf8::isValid(body);
}

constexpr std::string_view kHexDigits = "0123456789abcdef";

void appendHexByte(std::string &out, std::uint8_t byte) {
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0x0F];
}

std::string hexNumber(std::uint32_t number) {
    std::string digits;
    do {
        digits.insert(digits.begin(), kHexDigits[number & 0x0F]);
        number >>= 4;
    } while (number != 0);
    return digits;
}

// Wrapped as registry editors wrap them: lines of at most 80 characters with the "\".
void appendHexData(std::string &out, std::size_t lineStart, std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kLastColumn = 79;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (out.size() - lineStart + 3 > kLastColumn) {
            out += "\\\r\n";
            lineStart = out.size();
            out += "  ";
        }
        appendHexByte(out, bytes[i]);
        if (i + 1 < bytes.size()) out += ',';
    }
}

void appendValue(std::string &out, const std::string &name, const Value &value) {
    const std::size_t lineStart = out.size();
    if (name.empty()) out += '@';
    else appendQuoted(out, name);
    out += '=';
    if (writableAsText(value)) {
        appendQuoted(out, asChars(std::span(value.data).first(value.data.size() - 1)));
    } else if (value.type == ValueType::DWord && value.data.size() == 4) {
        out += "dword:";
        for (std::size_t i = 4; i-- > 0;) appendHexByte(out, value.data[i]);
    } else if (value.type == ValueType::Binary) {
        out += "hex:";
        appendHexData(out, lineStart, value.data);
    } else {
        out += "hex(" + hexNumber(static_cast<std::uint32_t>(value.type)) + "):";
        if (detail::isTextType(value.type)) appendHexData(out, lineStart, text::utf8ToUtf16le(asChars(value.data)));
        else appendHexData(out, lineStart, value.data);
    }
    out += "\r\n";
}

} // namespace

Expected<Key> parseExportFile(std::span<const std::uint8_t> bytes, std::string_view root, OtherRoots otherRoots) {
    const std::string text = decodeFileText(bytes);
    LineCursor lines(text);
    std::string_view line;
    const std::string_view header = lines.next(line) ? trim(line) : std::string_view{};
    if (header != kHeader5 && header != kHeader4)
        return Error{lineError(1, "not a registry export file (no \"" + std::string(kHeader5) + "\" or \"" +
                                      std::string(kHeader4) + "\" header)")};
    const bool unicode = header == kHeader5;

    Key hive;
    Section section;
    bool endExpected = false;
    bool endSeen = false;
    while (lines.next(line)) {
        line = trim(line);
        if (line.empty()) continue;
        if (line.front() == ';') {
            if (lines.number() == 2 && isWholeFileNote(line)) endExpected = true;
            if (line == kEndLine) endSeen = true;
            continue;
        }
        if (line.front() == '[') {
            auto read = readSection(line, lines.number(), root, otherRoots, hive);
            if (!read) return read.error();
            section = *read;
        } else if (line.front() == '@' || line.front() == '"') {
            if (!section.seen) return Error{lineError(lines.number(), "value line outside a key section")};
            if (auto read = readValue(line, lines, unicode, section.key); !read) return read.error();
        } else {
            return Error{lineError(lines.number(), "unrecognized line \"" + std::string(line.substr(0, 20)) + "\"")};
        }
    }
    if (endExpected && !endSeen)
        return Error{lineError(lines.number(), "the file ends without its last line \"" + std::string(kEndLine) +
                                                   "\": it was cut short")};
    return hive;
}

std::vector<std::uint8_t> writeExportFile(const Key &hive, std::string_view root) {
    std::string out(kHeader5);
    out += "\r\n";
    out += kWholeFileNote;
    out += "\r\n\r\n";
    // Depth first, each key before its subkeys, without recursion.
    std::vector<std::pair<const Key *, std::string>> pending{{&hive, std::string(root)}};
    while (!pending.empty()) {
        auto [key, path] = std::move(pending.back());
        pending.pop_back();
        if (key != &hive || !key->values().empty()) {
            out += '[' + path + "]\r\n";
            for (const auto &[name, value] : key->values()) appendValue(out, name, value);
            out += "\r\n";
        }
        const auto &subkeys = key->subkeys();
        for (auto it = subkeys.rbegin(); it != subkeys.rend(); ++it)
            pending.emplace_back(it->second.get(), path + '\\' + it->second->name());
    }
    out += kEndLine;
    out += "\r\n";
    std::vector<std::uint8_t> bytes{0xFF, 0xFE};
    const auto encoded = text::utf8ToUtf16le(out);
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    return bytes;
}

} // namespace qm::registry

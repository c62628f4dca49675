// Wine's own registry files (system.reg, user.reg), read only: we show the classes a Wine
// prefix has registered but never write Wine's files.

#include "qm/registry/RegFiles.h"

#include "RegText.h"
#include "TextCodec.h"
#include "qm/AsciiCase.h"
#include "qm/HexDigit.h"

#include <algorithm>

#include <utility>

namespace qm::registry {

using detail::LineCursor;
using detail::lineError;
using detail::startsWith;
using detail::trim;
using detail::trimLeft;

namespace {

constexpr std::string_view kWineHeader = "WINE REGISTRY Version 2";

// Up to `maxDigits` digits in `base` at `at`, as one UTF-16 code unit; `at` moves past them.
std::optional<char16_t> readEscapeNumber(std::string_view text, std::size_t &at, int base, std::size_t maxDigits) {
    std::uint32_t value = 0;
    std::size_t count = 0;
    while (count < maxDigits && at < text.size()) {
        const int digit = hexDigitValue(text[at]);
        if (digit < 0 || digit >= base) break;
        value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
        ++at;
        ++count;
    }
    if (count == 0) return std::nullopt;
    return static_cast<char16_t>(value & 0xFFFF);
}

char16_t simpleEscape(char c) {
    switch (c) {
    case 'a': return 0x07;
    case 'b': return 0x08;
    case 'e': return 0x1B;
    case 'f': return 0x0C;
    case 'n': return 0x0A;
    case 'r': return 0x0D;
    case 't': return 0x09;
    case 'v': return 0x0B;
    default: return static_cast<char16_t>(static_cast<unsigned char>(c));
    }
}

// A string after its opening delimiter, up to the unescaped `close`. Wine escapes like C and
// writes every character outside ASCII as \x and the hex digits of its UTF-16 code units, so
// the text is built from code units. Returns the text and what follows the delimiter.
std::optional<std::pair<std::string, std::string_view>> readWineString(std::string_view line, char close) {
    std::u16string units;
    std::size_t runStart = 1;
    const auto flushRun = [&](std::size_t end) { units += text::utf8ToUtf16(line.substr(runStart, end - runStart)); };
    for (std::size_t i = 1; i < line.size();) {
        const char c = line[i];
        if (c == close) {
            flushRun(i);
            return std::pair{text::utf16ToUtf8(units), line.substr(i + 1)};
        }
        if (c != '\\' || i + 1 >= line.size()) {
            ++i;
            continue;
        }
        flushRun(i);
        const char next = line[i + 1];
        i += 2;
        if (next == 'x') {
            if (auto unit = readEscapeNumber(line, i, 16, 4)) units += *unit;
            else units += u'x';
        } else if (next >= '0' && next <= '7') {
            --i;
            units += *readEscapeNumber(line, i, 8, 3);
        } else if (static_cast<unsigned char>(next) < 0x80) {
            units += simpleEscape(next);
        } else {
            --i; // a backslash before a character outside ASCII stands for that character
        }
        runStart = i;
    }
    return std::nullopt;
}


Expected<Key *> readSection(std::string_view line, std::size_t number, Key &hive) {
    auto read = readWineString(line, ']');
    if (!read) return Error{lineError(number, "key section without a closing bracket")};
    const std::vector<std::string> names = splitKeyPath(read->first);
    if (names.empty()) return Error{lineError(number, "key section without a key name")};
    if (names.size() > detail::kMaxKeyDepth) return Error{lineError(number, "key path too deep")};
    Key *key = &hive;
    for (const std::string &name : names) key = &key->create(name);
    return key;
}

Expected<void> readValue(std::string_view line, LineCursor &lines, Key &key) {
    const std::size_t number = lines.number();
    std::string name;
    std::string_view rest;
    if (line.front() == '@') {
        rest = line.substr(1);
    } else {
        auto quoted = readWineString(line, '"');
        if (!quoted) return Error{lineError(number, "value name without a closing quote")};
        name = std::move(quoted->first);
        rest = quoted->second;
    }
    rest = trimLeft(rest);
    if (!startsWith(rest, "=")) return Error{lineError(number, "value name without \"=\"")};
    rest = trimLeft(rest.substr(1));

    Value value;
    std::optional<ValueType> stringType;
    if (startsWith(rest, "\"")) {
        stringType = ValueType::String;
    } else if (startsWith(rest, "str(")) {
        const std::size_t close = rest.find("):");
        const auto type =
            close == std::string_view::npos ? std::nullopt : detail::parseHexNumber(rest.substr(4, close - 4));
        if (!type || !startsWith(rest.substr(close + 2), "\""))
            return Error{lineError(number, "bad string form \"" + std::string(rest.substr(0, 12)) + "\"")};
        stringType = static_cast<ValueType>(*type);
        rest.remove_prefix(close + 2);
    }
    if (stringType) {
        auto quoted = readWineString(rest, '"');
        if (!quoted) return Error{lineError(number, "string without a closing quote")};
        if (!trim(quoted->second).empty()) return Error{lineError(number, "text after the string")};
        value = Value::string(quoted->first, true, *stringType);
    } else {
        auto data = detail::parseNumberOrHexValue(rest, lines, number, [](const std::vector<std::uint8_t> &bytes) {
            return text::utf16leToUtf8(bytes); // Wine keeps text in UTF-16LE; the tree holds UTF-8
        });
        if (!data) return data.error();
        value = std::move(data.value());
    }
    key.setValue(name, std::move(value));
    return {};
}

// Whether the section line `line` ("[Software\\\\Classes\\\\...]") is at or below `raw`, the path as
// Wine writes it, each backslash doubled; the names compare as the registry's do, without case.
bool sectionUnder(std::string_view line, std::string_view raw) {
    if (line.size() < raw.size() + 2) return false;
    for (std::size_t i = 0; i < raw.size(); ++i)
        if (lowerAscii(line[i + 1]) != lowerAscii(raw[i])) return false;
    const char after = line[raw.size() + 1];
    return after == ']' || after == '\\';
}

} // namespace

bool isPlainKeyName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               std::string_view("._-{}").find(c) != std::string_view::npos;
    });
}

Expected<Key> parseWineRegistryFile(std::span<const std::uint8_t> bytes, std::string_view onlyUnder) {
    // Wine writes ASCII; anything else is taken as UTF-8, or Windows-1252 when it is not.
    const std::string text =
        text::ansiToUtf8(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
    LineCursor lines(text);
    std::string_view line;
    if (!lines.next(line) || trim(line) != kWineHeader)
        return Error{lineError(1, "not a Wine registry file (no \"" + std::string(kWineHeader) + "\" header)")};

    std::string raw;
    for (const std::string &name : splitKeyPath(onlyUnder)) {
        if (!isPlainKeyName(name)) return Error{"\"" + std::string(onlyUnder) + "\" is not a path of plain names"};
        raw += (raw.empty() ? "" : "\\\\") + name;
    }
    Key hive;
    Key *key = nullptr;
    bool passingOver = false; // in a section outside `onlyUnder`, whose lines are not read
    while (lines.next(line)) {
        line = trim(line);
        // ";;" comments, and "#arch=", "#time=", "#link", "#class=" lines, which carry nothing we show.
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[' && !raw.empty()) {
            passingOver = !sectionUnder(line, raw);
            if (passingOver) continue;
        } else if (passingOver) {
            continue;
        }
        if (line.front() == '[') {
            auto read = readSection(line, lines.number(), hive);
            if (!read) return read.error();
            key = *read;
        } else if (line.front() == '@' || line.front() == '"') {
            if (!key) return Error{lineError(lines.number(), "value line outside a key section")};
            if (auto read = readValue(line, lines, *key); !read) return read.error();
        } else {
            return Error{lineError(lines.number(), "unrecognized line \"" + std::string(line.substr(0, 20)) + "\"")};
        }
    }
    return hive;
}

} // namespace qm::registry

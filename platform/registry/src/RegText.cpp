/*
 * Parses the pieces of a value line for readers of registry text. A LineCursor hands out lines and
 * counts them; the caller takes a line, finds the data after the name and passes it to
 * parseNumberOrHexValue, which picks the dword or hex form. Hex data may run on, so the same
 * cursor goes down to parseHexBytes and comes back standing on the last line of the value.
 * Failures come back as errors that name a line.
 */
#include "RegText.h"

#include "qm/HexDigit.h"

namespace qm::registry::detail {

namespace {

constexpr std::string_view kBlanks = " \t";

} // namespace

std::string_view trimLeft(std::string_view text) {
    const std::size_t start = text.find_first_not_of(kBlanks);
    return start == std::string_view::npos ? std::string_view{} : text.substr(start);
}

std::string_view trim(std::string_view text) {
    text = trimLeft(text);
    const std::size_t end = text.find_last_not_of(kBlanks);
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string lineError(std::size_t line, const std::string &message) {
    return "line " + std::to_string(line) + ": " + message;
}

bool LineCursor::next(std::string_view &line) {
    // A last line without a break leaves position_ one past the size, hence >= here. A text that
    // ends in a break gives no extra empty line.
    if (position_ >= text_.size()) return false;
    std::size_t end = text_.find('\n', position_);
    if (end == std::string_view::npos) end = text_.size();
    line = text_.substr(position_, end - position_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    position_ = end + 1;
    ++number_;
    return true;
}

std::optional<std::uint32_t> parseHexNumber(std::string_view digits) {
    // Eight digits fill 32 bits, so the shifts below cannot lose any.
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : digits) {
        const int digit = hexDigitValue(c);
        if (digit < 0) return std::nullopt;
        // For "1f": 1, then 1 * 16 + 15 = 31.
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return value;
}

std::optional<std::uint32_t> parseDword(std::string_view rest) { return parseHexNumber(trim(rest)); }

Expected<std::vector<std::uint8_t>> parseHexBytes(std::string_view rest, LineCursor &lines) {
    std::vector<std::uint8_t> bytes;
    std::string_view segment = rest;
    while (true) {
        // Blanks go first, so a backslash followed by spaces still continues the line.
        segment = trim(segment);
        const bool continued = !segment.empty() && segment.back() == '\\';
        if (continued) segment.remove_suffix(1);
        std::size_t start = 0;
        // A trailing comma ends the loop without an empty item, so "01,02," gives two bytes, as a
        // continued line needs. In "01,,02" the middle item is empty and an error.
        while (start < segment.size()) {
            std::size_t comma = segment.find(',', start);
            if (comma == std::string_view::npos) comma = segment.size();
            const std::string_view item = trim(segment.substr(start, comma - start));
            start = comma + 1;
            // The length limit keeps the number within 0xFF, so the narrowing below loses nothing.
            const auto byte = item.size() <= 2 ? parseHexNumber(item) : std::nullopt;
            if (!byte) return Error{lineError(lines.number(), "bad hex byte \"" + std::string(item) + "\"")};
            bytes.push_back(static_cast<std::uint8_t>(*byte));
        }
        if (!continued) return bytes;
        // Taken before reading on, so that the error names the line with the dangling backslash.
        const std::size_t continuedFrom = lines.number();
        if (!lines.next(segment)) return Error{lineError(continuedFrom, "hex data continued past the end of the file")};
    }
}

HexForm parseHexForm(std::string_view &rest) {
    if (startsWith(rest, "hex:")) {
        // Moves the caller's view, which then starts at the first byte.
        rest.remove_prefix(4);
        return HexForm{HexForm::Kind::Typed, 3, {}};
    }
    if (!startsWith(rest, "hex(")) return HexForm{};
    // For "hex(2):61,00" close is 5, the digits are "2" and seven characters are removed. On a
    // malformed type the view stays where it was.
    const std::size_t close = rest.find("):");
    const auto type = close == std::string_view::npos ? std::nullopt : parseHexNumber(rest.substr(4, close - 4));
    if (!type)
        return HexForm{HexForm::Kind::Malformed, 0, "bad value type in \"" + std::string(rest.substr(0, 12)) + "\""};
    rest.remove_prefix(close + 2);
    return HexForm{HexForm::Kind::Typed, *type, {}};
}

// Types whose bytes are characters and so depend on the encoding of the file they came from.
bool isTextType(ValueType type) {
    return type == ValueType::String || type == ValueType::ExpandString || type == ValueType::MultiString;
}

// The caller passes the value's first line as `number`, for errors in its form; errors in the
// bytes carry the cursor's line, which may be further down.
Expected<Value> parseNumberOrHexValue(std::string_view rest, LineCursor &lines, std::size_t number,
                                      const std::function<std::string(const std::vector<std::uint8_t> &)> &hexText) {
    if (startsWith(rest, "dword:")) {
        const auto number32 = parseDword(rest.substr(6));
        if (!number32) return Error{lineError(number, "bad double word \"" + std::string(trim(rest)) + "\"")};
        return Value::dword(*number32);
    }
    const HexForm form = parseHexForm(rest);
    if (form.kind == HexForm::Kind::Absent)
        return Error{lineError(number, "unrecognized value data \"" + std::string(trim(rest).substr(0, 20)) + "\"")};
    if (form.kind == HexForm::Kind::Malformed) return Error{form.error}.within("line " + std::to_string(number));
    auto bytes = parseHexBytes(rest, lines);
    if (!bytes) return bytes.error();
    Value value;
    // The number is not checked against the named types: an unlisted one is kept with its raw
    // bytes.
    value.type = static_cast<ValueType>(form.type);
    if (isTextType(value.type)) {
        const std::string converted = hexText(*bytes);
        value.data.assign(converted.begin(), converted.end());
    } else {
        value.data = std::move(bytes.value());
    }
    return value;
}

} // namespace qm::registry::detail

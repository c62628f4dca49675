#include "engine/CodeTokenizer.h"

#include "common/ProcedureTrace.h"

#include <exception>
#include <limits>
#include <string_view>

namespace qm::engine {

namespace {

constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';

constexpr bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isWordChar(char c) { return isLetter(c) || isDigit(c) || c == '_' || c == '.' || c == '$'; }
constexpr bool isHexChar(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '&'; }
constexpr char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The length in bytes of the character that starts at text[at] (at < size): a UTF-8 lead byte
// and the continuation bytes that follow it are one character; any other byte stands alone.
std::size_t charLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t wanted = 1;
    if (lead >= 0xC0 && lead < 0xE0) wanted = 2;
    else if (lead >= 0xE0 && lead < 0xF0) wanted = 3;
    else if (lead >= 0xF0 && lead < 0xF8) wanted = 4;
    std::size_t length = 1;
    while (length < wanted && at + length < text.size() &&
           (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80)
        ++length;
    return length;
}

// The line as the tokenizer reads it: the character at a position, a carriage return past the
// end (as GetNextChar answers once the text is used up).
class Line {
public:
    explicit Line(std::string_view text) : text_(text) {}

    std::size_t size() const { return text_.size(); }
    char at(std::size_t position) const { return position < text_.size() ? text_[position] : CarriageReturn; }
    std::string_view slice(std::size_t from, std::size_t to) const { return text_.substr(from, to - from); }
    std::size_t charLengthAt(std::size_t position) const { return charLength(text_, position); }

    // Whether the text from the position on, in capitals, begins with "REM ".
    bool remarkAt(std::size_t position) const {
        if (position > text_.size() || text_.size() - position < 4) return false;
        return upperAscii(text_[position]) == 'R' && upperAscii(text_[position + 1]) == 'E' &&
               upperAscii(text_[position + 2]) == 'M' && text_[position + 3] == ' ';
    }

    // The first position at or after the given one that holds a carriage return, or the end.
    std::size_t endOfLine(std::size_t position) const {
        const std::size_t found = text_.find(CarriageReturn, position);
        return found == std::string_view::npos ? text_.size() : found;
    }

private:
    std::string_view text_;
};

std::string_view withoutTrailingSpaces(const std::string &text) {
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string::npos ? std::string_view() : std::string_view(text).substr(0, last + 1);
}

} // namespace

std::vector<std::string> ParseVBString(const std::string &line) {
    ProcedureTrace trace("basCommonRoutines", "ParseVBString");
    std::vector<std::string> tokens;
    runReported(trace, [&] {
        const Line text(withoutTrailingSpaces(line));
        std::size_t position = 0;
        while (true) {
            const char c = text.at(position);
            if (c == CarriageReturn || c == LineFeed) {
                tokens.push_back(EndOfLineToken);
                break;
            }
            const std::size_t start = position;
            if (c == ' ') {
                while (text.at(position) == ' ') ++position;
            } else if (isLetter(c) || c == '_') {
                if (text.remarkAt(position)) {
                    position = text.endOfLine(position); // a remark runs to the end of the line
                } else {
                    ++position;
                    while (isWordChar(text.at(position))) ++position;
                }
            } else if (isDigit(c)) {
                ++position;
                while (isDigit(text.at(position))) ++position;
            } else if (c == '&') {
                if (text.at(position + 1) == 'H') {
                    position += 2;
                    while (isHexChar(text.at(position))) ++position;
                } else {
                    ++position;
                }
            } else if (c == '\'') {
                position = text.endOfLine(position); // a comment runs to the end of the line
            } else if (c == '"') {
                ++position;
                while (text.at(position) != '"' && text.at(position) != CarriageReturn) ++position;
                if (text.at(position) == '"') ++position;
            } else if (c == ':') {
                ++position;
                tokens.emplace_back(text.slice(start, position));
                std::size_t afterSpaces = position;
                while (text.at(afterSpaces) == ' ') ++afterSpaces;
                if (text.remarkAt(afterSpaces)) {
                    // The remark after the colon, its leading spaces included, follows at once.
                    const std::size_t end = text.endOfLine(position);
                    tokens.emplace_back(text.slice(position, end));
                    position = end;
                }
                continue;
            } else {
                position += text.charLengthAt(position);
            }
            tokens.emplace_back(text.slice(start, position));
        }
    });
    return tokens;
}

const std::string &GetNextToken(const std::vector<std::string> &tokens, std::int32_t &position) {
    if (position < std::numeric_limits<std::int32_t>::max()) ++position;
    if (position < 0 || static_cast<std::size_t>(position) >= tokens.size()) return EndOfLineToken;
    return tokens[static_cast<std::size_t>(position)];
}

std::string GetNextChar(std::string &text) {
    std::string first;
    try {
        if (text.empty()) {
            first = EndOfLineToken;
        } else {
            const std::size_t length = charLength(text, 0);
            first.assign(text, 0, length);
            text.erase(0, length);
        }
    } catch (const std::exception &) {
        // A failure is cleared; what was read so far is the answer.
    }
    return first;
}

} // namespace qm::engine

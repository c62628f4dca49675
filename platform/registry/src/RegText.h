#pragma once
// The line-level pieces that export files and Wine's registry files share: numbered lines,
// "dword:" numbers and "hex:" byte lists continued over several lines.

#include "qm/Expected.h"
#include "qm/registry/RegistryTree.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::registry::detail {

// The deepest key path we accept, as the Windows registry limits it; it also bounds the
// recursion over a tree read from a hostile file.
constexpr std::size_t kMaxKeyDepth = 512;

std::string_view trim(std::string_view text);
std::string_view trimLeft(std::string_view text);
bool startsWith(std::string_view text, std::string_view prefix);
std::string lineError(std::size_t line, const std::string &message);

// Numbered lines of a text, without their line breaks ("\n" or "\r\n").
class LineCursor {
public:
    explicit LineCursor(std::string_view text) : text_(text) {}
    bool next(std::string_view &line);
    std::size_t number() const { return number_; }

private:
    std::string_view text_;
    std::size_t position_ = 0;
    std::size_t number_ = 0;
};

std::optional<std::uint32_t> parseHexNumber(std::string_view digits); // 1 to 8 hex digits

// After "dword:": 1 to 8 hex digits and nothing else but blanks.
std::optional<std::uint32_t> parseDword(std::string_view rest);

// After "hex:" or "hex(n):": bytes separated by commas; a line ending in "\" continues on the next
// line, which the cursor reads.
Expected<std::vector<std::uint8_t>> parseHexBytes(std::string_view rest, LineCursor &lines);

// "hex:" gives 3 (binary), "hex(n):" gives n; `rest` is moved past the colon. Absent when the
// text does not start with a hex form; with an error message when its type number is malformed.
// (A plain struct: an optional of an Expected trips g++'s may-be-uninitialized check at -O2.)
struct HexForm {
    enum class Kind { Absent, Typed, Malformed } kind = Kind::Absent;
    std::uint32_t type = 0;
    std::string error;
};
HexForm parseHexForm(std::string_view &rest);

bool isTextType(ValueType type);

// The data of a value line given as "dword:..." or "hex(n):..." (continued over lines through the
// cursor), on line `number`. Text types given in hex become UTF-8 through `hexText`, since the
// two file formats encode them differently. Data in neither form is an error of that line.
Expected<Value> parseNumberOrHexValue(std::string_view rest, LineCursor &lines, std::size_t number,
                                      const std::function<std::string(const std::vector<std::uint8_t> &)> &hexText);

} // namespace qm::registry::detail

#include "engine/KeywordTable.h"

#include "common/ProcedureTrace.h"
#include "qm/AsciiCase.h"

#include <array>
#include <exception>
#include <functional>
#include <iterator>
#include <unordered_set>

namespace qm::engine {

namespace {

// The keyword string table, in the order of its numbers: entry n - 1 is string n.
constexpr std::string_view KeywordStrings[] = {
#include "KeywordStrings.inc"
};

constexpr std::size_t longestKeyword() {
    std::size_t longest = 0;
    for (std::string_view text : KeywordStrings) longest = text.size() > longest ? text.size() : longest;
    return longest;
}
// No key is longer than the longest text of the string table, so a lookup can fold a word into a
// buffer of this size on the stack, and a longer word is no key.
constexpr std::size_t MaxKeywordLength = longestKeyword();


// Lets the set of lowered keys be searched with a lowered view, without building a string.
struct ViewHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

// KeywordTable: the texts in lower case (ASCII letters folded, qm::lowerAscii), each once.
using KeySet = std::unordered_set<std::string, ViewHash, std::equal_to<>>;

KeySet &keywordTable() {
    static KeySet table;
    return table;
}

std::size_t entriesLoaded = 0;

} // namespace

std::size_t KeywordStringCount() { return std::size(KeywordStrings); }

std::optional<std::string_view> KeywordString(std::int32_t n) {
    if (n < 1 || static_cast<std::size_t>(n) > std::size(KeywordStrings)) return std::nullopt;
    return KeywordStrings[static_cast<std::size_t>(n) - 1];
}

void LoadKeywords() {
    ProcedureTrace trace("basCommonRoutines", "LoadKeywords");
    KeySet &table = keywordTable();
    runReported(trace, [&] {
        table = KeySet{};
        entriesLoaded = 0;
        table.reserve(std::size(KeywordStrings));
        for (std::int32_t n = 1; n <= 99999; ++n) {
            const std::optional<std::string_view> text = KeywordString(n);
            if (!text) break; // no string n: the table is complete
            // A key already present (the same word in other capitals) is skipped.
            table.insert(lowerAscii(std::string(*text)));
            ++entriesLoaded;
        }
    });
}

bool IsKeyword(const std::string &word) {
    if (word.size() > MaxKeywordLength) return false;
    std::array<char, MaxKeywordLength> folded{};
    for (std::size_t i = 0; i < word.size(); ++i) folded[i] = lowerAscii(word[i]);
    const KeySet &table = keywordTable();
    return table.find(std::string_view(folded.data(), word.size())) != table.end();
}

std::size_t KeywordKeyCount() { return keywordTable().size(); }

std::size_t KeywordEntriesLoaded() { return entriesLoaded; }

} // namespace qm::engine

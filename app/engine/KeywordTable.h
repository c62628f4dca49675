#pragma once
// The keyword table: the words that the code-line painter writes in "Keyword Text" —
// Basic keywords, built-in Basic functions and Windows programming interface functions.
//
// The keyword string table, 2371 texts numbered 1 to 2371, is compiled in from
// data/keywords/keywords.txt (one text a line, in table order) when the engine is built.
// LoadKeywords builds KeywordTable from it once at start-up: one key per distinct text, keys
// compared without regard to case (2314 keys; the 57 texts that repeat an earlier one in other
// capitals are skipped). IsKeyword is a hashed, case-insensitive test, never a scan.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm::engine {

// The number of texts in the keyword string table (2371).
std::size_t KeywordStringCount();

// String n of the keyword string table (1 to KeywordStringCount()); nothing when there is no
// string n, as a string resource that does not exist.
std::optional<std::string_view> KeywordString(std::int32_t n);

// Replaces KeywordTable by one built afresh from the string table (error-trace context
// "basCommonRoutines", "LoadKeywords"). Loading stops at the first number without a string; a
// duplicate is skipped; any other failure is reported through ShowError and leaves the entries
// added so far.
void LoadKeywords();

// True when the word, exactly as given (no trimming), is a key of KeywordTable, whatever its
// capitals. False while the table is empty or was never loaded.
bool IsKeyword(const std::string &word);

// For tests: the keys KeywordTable holds, and the strings the last LoadKeywords read from the
// string table (duplicates included).
std::size_t KeywordKeyCount();
std::size_t KeywordEntriesLoaded();

} // namespace qm::engine

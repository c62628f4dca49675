#pragma once
// The small Basic tokenizer of the code-line painter: ParseVBString and its character
// reader GetNextChar (shared routines of basCommonRoutines), and GetNextToken, which walks the
// token list the way the painter does.
//
// Text is UTF-8. Letters are tested by code value, so only A to Z and a to z are letters; the
// bytes of a multi-byte UTF-8 sequence (an accented letter, say) make up ONE other character, so
// that no token ever splits a code point.
//
// A carriage return (character 13) is the end-of-line mark: GetNextChar answers it once the text
// is used up, and the tokenizer treats a carriage return inside the line exactly as it treats
// the end of the text, so a comment, remark or string also stops at one. A line feed ends the
// list only where a token would begin; inside a comment, remark or string it is kept.

#include <cstdint>
#include <string>
#include <vector>

namespace qm::engine {

// The end-of-line mark: the last element of every token list.
inline const std::string EndOfLineToken = "\r";

// Splits a code line into its tokens by the rules of the Basic tokenizer (error-trace context
// "basCommonRoutines", "ParseVBString"). Trailing spaces are ignored; the list ends with a
// single carriage return, so an empty line gives just that. Time is linear in the line's
// length. On a failure (memory) it is reported and the tokens found so far are returned.
std::vector<std::string> ParseVBString(const std::string &line);

// Adds 1 to the position and returns the element there, or a carriage return when the position
// lies outside the list. A new line starts with position -1. The reference stays valid as long
// as the list does.
const std::string &GetNextToken(const std::vector<std::string> &tokens, std::int32_t &position);

// Removes the text's first character (a whole UTF-8 sequence counts as one) and returns it; a
// carriage return when the text is empty. A failure is cleared and what it has is returned.
std::string GetNextChar(std::string &text);

} // namespace qm::engine

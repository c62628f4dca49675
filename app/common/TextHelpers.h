#pragma once
// Text tests and splitters used throughout the program (the module basStringFunctions): splitting
// a tree node's tag at its TAB, stripping the "%" from a zoom entry, recognising files by their
// endings and lines by their first word. All of them ignore letter case, by the case rules of the
// user's locale (the C library's LC_CTYPE, which a Qt program takes from the user's settings).
//
// Texts are UTF-8; a byte that does not decode stands for itself and only equals itself. Positions
// are counted in characters, so a part never matches half a character. Nothing fails out of
// these: a failure inside gives false or the empty text and is reported to no one.

#include <string>

namespace qm {

// True when the first occurrence of the part starts at the first character.
bool StartsWith(const std::string &text, const std::string &part);
// True when the last characters of the text, as many as the part has, equal the part.
bool EndsWith(const std::string &text, const std::string &part);
// True when the part occurs anywhere in the text.
bool Contains(const std::string &text, const std::string &part);
// The text up to the first occurrence of the separator; "" when it does not occur.
std::string TextBefore(const std::string &text, const std::string &separator);
// The text after the first occurrence of the separator; "" when it does not occur.
std::string TextAfter(const std::string &text, const std::string &separator);
// The text without the spaces at its ends (the stored form of an empty text is one space).
std::string TrimSpaces(const std::string &text);

} // namespace qm

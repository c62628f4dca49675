// The tokenizer of the code-line painter: ParseVBString by the rules of its table,
// GetNextToken and GetNextChar.

#include "ReportLog.h"
#include "RowName.h"
#include "common/ProcedureTrace.h"
#include "engine/CodeTokenizer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace qm::engine;

using Reports = qm::testing::ReportLog;

using Tokens = std::vector<std::string>;

// One row of the table. The names contain spaces, which gtest does not accept in the name of a
// parameterised test, so RowName supplies the names when the suite is instantiated.
struct TokenCase {
    const char *name;
    std::string line;
    Tokens tokens; // without the final carriage return, which every list ends with
};

class ParseVBStringRows : public ::testing::TestWithParam<TokenCase> {};

// Compares the whole list, so a token that is missing, split differently or out of place fails.
// The closing carriage return is added here rather than repeated in each row.
TEST_P(ParseVBStringRows, GivesTheTokensOfTheRules) {
    Reports log;
    Tokens expected = GetParam().tokens;
    expected.push_back("\r");
    EXPECT_EQ(ParseVBString(GetParam().line), expected);
    EXPECT_TRUE(log.reports.empty());
}

// The concatenation of the tokens before the end mark gives back the line, trailing spaces
// removed, up to the first carriage return or line feed that begins a token.
TEST_P(ParseVBStringRows, TokensConcatenateToTheLine) {
    const Tokens tokens = ParseVBString(GetParam().line);
    ASSERT_FALSE(tokens.empty());
    EXPECT_EQ(tokens.back(), "\r");
    std::string joined;
    // The end mark is left out by testing i + 1 against the size, which avoids subtracting from an
    // unsigned size. A carriage return at the start of an earlier token would look like the end of
    // the list to a reader.
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        EXPECT_FALSE(tokens[i].empty()) << "token " << i;
        EXPECT_NE(tokens[i].front(), '\r') << "token " << i;
        joined += tokens[i];
    }
    std::string line = GetParam().line;
    // In a line of spaces only, find_last_not_of returns npos, and adding 1 wraps it round to 0,
    // so the whole line is erased. Otherwise the erase starts just behind the last character that
    // is no space.
    line.erase(line.find_last_not_of(' ') + 1);
    // The joined tokens must be a prefix of the line. If they were longer than the line, compare
    // would give a non-zero result and the check would fail too.
    EXPECT_EQ(line.compare(0, joined.size(), joined), 0) << joined;
    // Text may be left over only where a line end stopped the tokenizer. For "x \n y" the tokens
    // join to "x ", and the next character is the line feed.
    if (joined.size() < line.size()) {
        const char next = line[joined.size()];
        EXPECT_TRUE(next == '\r' || next == '\n') << "stopped at character " << int(next);
    }
}

const std::string Q = "\"";

// The less obvious rules show in these rows. After &H, hexadecimal digits and ampersands are taken
// together, so "&HFF&H10" splits before the second H. Spaces before Rem are a token of their own,
// but between a colon and Rem they belong to the remark. A doubled quote ends one string and
// begins the next. A line feed inside a comment, remark or string is kept, while elsewhere it ends
// the list. A carriage return ends the list everywhere. A dot belongs to a word that has begun,
// but never starts one.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseVBStringRows,
    ::testing::Values(
        // Empty lines and spaces
        TokenCase{"empty line", "", {}}, TokenCase{"only spaces", "     ", {}},
        TokenCase{"trailing spaces removed", "Dim x   ", {"Dim", " ", "x"}},
        TokenCase{"leading spaces are one run", "     Red = 1", {"     ", "Red", " ", "=", " ", "1"}},
        TokenCase{"runs of spaces", "a  b   c", {"a", "  ", "b", "   ", "c"}},
        // Words
        TokenCase{
            "declaration",
            "Public Function OpenRecordset(ByVal Name As String, Optional ByVal Type As Variant) As Recordset",
            {"Public", " ", "Function", " ", "OpenRecordset", "(", "ByVal", " ", "Name", " ", "As",      " ", "String",
             ",",      " ", "Optional", " ", "ByVal",         " ", "Type",  " ", "As",   " ", "Variant", ")", " ",
             "As",     " ", "Recordset"}},
        TokenCase{"enum line", "Public Enum Colors", {"Public", " ", "Enum", " ", "Colors"}},
        TokenCase{"property get let",
                  "Property Get/Let Caption As String",
                  {"Property", " ", "Get", "/", "Let", " ", "Caption", " ", "As", " ", "String"}},
        TokenCase{"dollar word", "Left$(s, 1)", {"Left$", "(", "s", ",", " ", "1", ")"}},
        TokenCase{"dotted word", "obj.Method", {"obj.Method"}},
        TokenCase{"dot starting a token", ".Method", {".", "Method"}},
        TokenCase{"word with digits dots dollars", "a1.b_2$c", {"a1.b_2$c"}},
        TokenCase{"underscore starts a word", "_hread _ _1", {"_hread", " ", "_", " ", "_1"}},
        TokenCase{"directive hash alone", "#If Win32 Then", {"#", "If", " ", "Win32", " ", "Then"}},
        TokenCase{"operators alone", "x=(a+b)*-c<>d", {"x", "=", "(", "a", "+", "b", ")", "*", "-", "c", "<", ">", "d"}},
        TokenCase{"array bounds",
                  "Dim a(1 To 10) As Long",
                  {"Dim", " ", "a", "(", "1", " ", "To", " ", "10", ")", " ", "As", " ", "Long"}},
        // Numbers
        TokenCase{"decimal number is three tokens", "x = 12.5", {"x", " ", "=", " ", "12", ".", "5"}},
        TokenCase{"exponent", "1E5", {"1", "E5"}}, TokenCase{"digits then letters", "10abc", {"10", "abc"}},
        TokenCase{"negative number", "-7", {"-", "7"}},
        // Ampersands
        TokenCase{"hexadecimal with type suffix", "Const A = &HFF&", {"Const", " ", "A", " ", "=", " ", "&HFF&"}},
        TokenCase{"hexadecimal mixed case digits", "&H1aB2", {"&H1aB2"}},
        TokenCase{"hexadecimal stops outside its set", "&HFFG", {"&HFF", "G"}},
        TokenCase{"hexadecimal takes ampersands", "&HFF&H10", {"&HFF&", "H10"}},
        TokenCase{"bare hexadecimal prefix", "&H", {"&H"}},
        TokenCase{"small h is no hexadecimal", "&hFF", {"&", "hFF"}}, TokenCase{"octal literal", "&O17", {"&", "O17"}},
        TokenCase{"concatenation", "a & b", {"a", " ", "&", " ", "b"}},
        TokenCase{"double ampersand", "a&&b", {"a", "&", "&", "b"}},
        TokenCase{"ampersand ends the line", "x &", {"x", " ", "&"}},
        // Comments
        TokenCase{"comment", "x = 1 ' set x", {"x", " ", "=", " ", "1", " ", "' set x"}},
        TokenCase{"comment line", "'description'", {"'description'"}},
        TokenCase{"comment keeps its quotes and colons", "' a \"b\": Rem c", {"' a \"b\": Rem c"}},
        TokenCase{"line feed inside a comment", "' first\nsecond", {"' first\nsecond"}},
        TokenCase{
            "comment trailing spaces removed", "Sub Foo() ' note   ", {"Sub", " ", "Foo", "(", ")", " ", "' note"}},
        // Remarks
        TokenCase{"remark", "Rem this is a remark", {"Rem this is a remark"}},
        TokenCase{"remark in small letters", "rem lower", {"rem lower"}},
        TokenCase{"remark in capitals", "REM UPPER", {"REM UPPER"}},
        TokenCase{"remark after leading spaces", "    Rem indented", {"    ", "Rem indented"}},
        TokenCase{"remark keeps a line feed", "Rem a\nb", {"Rem a\nb"}},
        TokenCase{"remark keeps quotes", "Rem \"x\" 'y", {"Rem \"x\" 'y"}},
        TokenCase{"rem alone is a word", "Rem", {"Rem"}},
        TokenCase{"rem and trailing space is a word", "Rem ", {"Rem"}},
        TokenCase{"rem and tab is a word", "Rem\tx", {"Rem", "\t", "x"}},
        TokenCase{"remark is a longer word", "Remark x", {"Remark", " ", "x"}},
        TokenCase{"remark within a line", "x = 1 Rem note", {"x", " ", "=", " ", "1", " ", "Rem note"}},
        TokenCase{"rem inside a word is no remark", "ARem x", {"ARem", " ", "x"}},
        TokenCase{"dotted rem is no remark", "obj.Rem x", {"obj.Rem", " ", "x"}},
        // Colons
        TokenCase{"colon rem", "x = 1:Rem note", {"x", " ", "=", " ", "1", ":", "Rem note"}},
        TokenCase{"colon spaces rem", "x = 1:   rem note", {"x", " ", "=", " ", "1", ":", "   rem note"}},
        TokenCase{"colon rem alone", ":Rem", {":", "Rem"}},
        TokenCase{"colon remark word", "a:Remark", {"a", ":", "Remark"}},
        TokenCase{"colon statement", "a: b", {"a", ":", " ", "b"}}, TokenCase{"colons", "a::b", {"a", ":", ":", "b"}},
        TokenCase{"colon rem keeps a line feed", ": Rem a\nb", {":", " Rem a\nb"}},
        TokenCase{"colon at the end", "Label:", {"Label", ":"}},
        // Strings
        TokenCase{"string", "s = \"abc\"", {"s", " ", "=", " ", "\"abc\""}},
        TokenCase{"empty string", "\"\"", {"\"\""}},
        TokenCase{"doubled quote splits a string", "s = \"a\"\"b\"", {"s", " ", "=", " ", "\"a\"", "\"b\""}},
        TokenCase{"unterminated string", "s = \"abc", {"s", " ", "=", " ", "\"abc"}},
        TokenCase{"lone quote", "\"", {"\""}},
        TokenCase{
            "string keeps apostrophes colons remarks", "\"it's: Rem x\" & y", {"\"it's: Rem x\"", " ", "&", " ", "y"}},
        TokenCase{"string keeps spaces", "\"a  b \"", {"\"a  b \""}},
        TokenCase{"line feed inside a string", "\"a\nb\" c", {"\"a\nb\"", " ", "c"}},
        TokenCase{"string default value",
                  "Optional ByVal Title As String = \"Untitled\"",
                  {"Optional", " ", "ByVal", " ", "Title", " ", "As", " ", "String", " ", "=", " ", "\"Untitled\""}},
        // Line ends inside the line
        TokenCase{"line feed ends the list", "x \n y", {"x", " "}},
        TokenCase{"carriage return ends the list", "a\rb", {"a"}},
        TokenCase{"carriage return ends a comment", "' a\rb", {"' a"}},
        TokenCase{"carriage return ends a string", "\"a\rb\"", {"\"a"}},
        TokenCase{"carriage return ends a remark", "Rem a\rb", {"Rem a"}}, TokenCase{"leading line feed", "\nabc", {}},
        // Tabs and other characters
        TokenCase{"tabs are single characters", "\tPublic\t\tSub", {"\t", "Public", "\t", "\t", "Sub"}},
        TokenCase{"tab is no space", "a \t b", {"a", " ", "\t", " ", "b"}},
        TokenCase{"brackets and hash", "[x]#", {"[", "x", "]", "#"}},
        // UTF-8: a multi-byte sequence is one other character
        TokenCase{"accented letter inside a word", "Caf\xC3\xA9 = 1", {"Caf", "\xC3\xA9", " ", "=", " ", "1"}},
        TokenCase{"accented letter starts a word", "\xC3\x84rger", {"\xC3\x84", "rger"}},
        TokenCase{"two accented letters", "\xC3\xA9\xC3\xA8", {"\xC3\xA9", "\xC3\xA8"}},
        TokenCase{"three byte character", "x\xE2\x82\xACy", {"x", "\xE2\x82\xAC", "y"}},
        TokenCase{"four byte character",
                  "\xF0\x9F\x98\x80"
                  "a",
                  {"\xF0\x9F\x98\x80", "a"}},
        TokenCase{"accented letters in a string", "\"na\xC3\xAFve\"", {"\"na\xC3\xAFve\""}},
        TokenCase{"stray continuation byte",
                  "a\x80"
                  "b",
                  {"a", "\x80", "b"}},
        TokenCase{"truncated sequence", "\xE2\x82", {"\xE2\x82"}},
        TokenCase{"lead byte before ascii",
                  "\xC3"
                  "a",
                  {"\xC3", "a"}},
        TokenCase{"invalid byte", "\xFF\xFE", {"\xFF", "\xFE"}}),
    qm::tests::RowName{});

// A line end in the text is not added to the end mark: an empty text, a lone carriage return and a
// lone line feed give the same list. In "x\r\n" the list stops at the carriage return, so the line
// feed behind it leaves no token.
TEST(ParseVBString, AlwaysEndsWithOneCarriageReturn) {
    EXPECT_EQ(ParseVBString(""), Tokens{"\r"});
    EXPECT_EQ(ParseVBString("\r"), Tokens{"\r"});
    EXPECT_EQ(ParseVBString("\n"), Tokens{"\r"});
    EXPECT_EQ(ParseVBString("x\r\n"), (Tokens{"x", "\r"}));
}

TEST(ParseVBString, IsLinearInTheLineLength) {
    // Every rule on a line of a million characters; a tokenizer that cut characters off the front
    // of the text would need minutes for it.
    std::string unit = "Public Function F$(ByVal a As Long, b) As String: x = &HFF& + 12.5 & \"s\"\"t\" ";
    // The unit holds words, a dollar name, brackets, a colon, a hexadecimal and a decimal number,
    // ampersands and a doubled quote. It is repeated until the line reaches a million characters.
    std::string line;
    while (line.size() < 1000000) line += unit;
    // A comment with a hundred thousand spaces follows. The word "end" behind them keeps them from
    // being trailing spaces, which would be removed, so the tokens can be expected to join to the
    // entire line.
    line += "' comment ";
    line += std::string(100000, ' ') + "end";
    // steady_clock never runs backwards, so a change of the system time cannot distort the
    // measured span.
    const auto start = std::chrono::steady_clock::now();
    const Tokens tokens = ParseVBString(line);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string joined;
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) joined += tokens[i];
    // The line contains no carriage return or line feed, so nothing may be cut off and the
    // comparison is for equality, not for a prefix.
    EXPECT_EQ(joined, line);
    EXPECT_EQ(tokens.back(), "\r");
    EXPECT_LT(seconds, 10.0);
}

// The position is passed by reference and advanced before the token is read, which is why a walk
// starts at -1. For "Dim x" the calls move it to 0, 1, 2 and 3, and position 3 is the end mark
// itself.
TEST(GetNextToken, WalksTheListFromMinusOne) {
    const Tokens tokens = ParseVBString("Dim x");
    std::int32_t position = -1;
    EXPECT_EQ(GetNextToken(tokens, position), "Dim");
    EXPECT_EQ(position, 0);
    EXPECT_EQ(GetNextToken(tokens, position), " ");
    EXPECT_EQ(GetNextToken(tokens, position), "x");
    EXPECT_EQ(GetNextToken(tokens, position), "\r");
    EXPECT_EQ(position, 3);
    // Beyond the end: a carriage return, however far.
    EXPECT_EQ(GetNextToken(tokens, position), "\r");
    // The position keeps counting past the end, so it does not stay on the end mark. A caller that
    // reads on goes on getting carriage returns and can stop at the first one.
    EXPECT_EQ(position, 4);
    position = 1000;
    EXPECT_EQ(GetNextToken(tokens, position), "\r");
}

// The position is advanced even when there is nothing to read: -1 becomes 0 on an empty list, and
// -5 becomes -4. It is still negative then, so the answer is the carriage return and not the first
// token.
TEST(GetNextToken, AnEmptyListOrANegativePositionGivesACarriageReturn) {
    std::int32_t position = -1;
    EXPECT_EQ(GetNextToken({}, position), "\r");
    EXPECT_EQ(position, 0);
    const Tokens tokens = {"a", "\r"};
    position = -5;
    EXPECT_EQ(GetNextToken(tokens, position), "\r");
    EXPECT_EQ(position, -4);
    // Adding 1 to the largest 32-bit value would overflow, which is undefined for signed integers.
    // Here only the returned carriage return is checked, not where the position ends up.
    position = std::numeric_limits<std::int32_t>::max();
    EXPECT_EQ(GetNextToken(tokens, position), "\r");
}

// The text is shortened in place, so repeated calls walk through it from the front. Once it is
// empty, each call returns a carriage return and leaves it empty, so reading past the end does no
// harm.
TEST(GetNextChar, RemovesAndReturnsTheFirstCharacter) {
    std::string text = "abc";
    EXPECT_EQ(GetNextChar(text), "a");
    EXPECT_EQ(text, "bc");
    EXPECT_EQ(GetNextChar(text), "b");
    EXPECT_EQ(GetNextChar(text), "c");
    EXPECT_EQ(text, "");
    EXPECT_EQ(GetNextChar(text), "\r");
    EXPECT_EQ(text, "");
    EXPECT_EQ(GetNextChar(text), "\r");
}

TEST(GetNextChar, AMultiByteCharacterIsOneCharacter) {
    // The literal is split after the first character because a \x escape takes in every
    // hexadecimal digit that follows, and the letter a is one. The text holds characters of two,
    // one, three and four bytes, then a continuation byte without a lead byte.
    std::string text = "\xC3\xA9"
                       "a\xE2\x82\xAC\xF0\x9F\x98\x80\x80";
    EXPECT_EQ(GetNextChar(text), "\xC3\xA9");
    EXPECT_EQ(GetNextChar(text), "a");
    EXPECT_EQ(GetNextChar(text), "\xE2\x82\xAC");
    EXPECT_EQ(GetNextChar(text), "\xF0\x9F\x98\x80");
    // The stray byte comes back alone instead of being dropped or joined to something else, so the
    // walk still reaches the end of the text.
    EXPECT_EQ(GetNextChar(text), "\x80");
    EXPECT_EQ(GetNextChar(text), "\r");
}

// A returned carriage return does not by itself mean that the text is used up. Here the first call
// returns one while a line feed and x are still waiting.
TEST(GetNextChar, ACarriageReturnInTheTextIsReturnedLikeAnyCharacter) {
    std::string text = "\r\nx";
    EXPECT_EQ(GetNextChar(text), "\r");
    EXPECT_EQ(GetNextChar(text), "\n");
    EXPECT_EQ(text, "x");
}

} // namespace

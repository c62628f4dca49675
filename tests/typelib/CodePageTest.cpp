/*
 * Checks how bytes in a Windows code page become UTF-8, and how a locale identifier selects the
 * page. Tables of rows pin known locales and texts, while the last two suites sweep every single
 * byte value and random double-byte input for properties that hold whatever the mapping. Decoded
 * output goes through a strict reader in the tests, which turns it back into code points and
 * yields nothing for malformed text, so each check covers both validity and content.
 */
#include "qm/CodePage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm::typelib {
namespace {

using namespace std::literals;

// Copies by iterator range rather than up to a terminator, so zero bytes inside a row reach the
// decoder.
std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// Strict UTF-8 reading, so that a test sees code points and rejects malformed output.
std::optional<std::u32string> codePoints(const std::string &utf8) {
    std::u32string result;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<std::uint8_t>(utf8[i]);
        std::size_t length = 0;
        char32_t value = 0;
        if (lead < 0x80) {
            length = 1;
            value = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            // C0 and C1 are left out because they could only begin overlong forms of ASCII.
            length = 2;
            value = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            value = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            // F4 is the last usable lead: F5 and above would start beyond U+10FFFF.
            length = 4;
            value = lead & 0x07u;
        } else {
            // A stray continuation byte, 80 to BF, lands here too.
            return std::nullopt;
        }
        // Must precede the loop, which indexes up to length - 1 bytes past the lead. The loop
        // condition keeps i below the size, so the subtraction cannot wrap.
        if (utf8.size() - i < length) return std::nullopt;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(utf8[i + k]);
            if ((next & 0xC0u) != 0x80u) return std::nullopt;
            // Each continuation adds six low bits. E3 81 82 starts as 3, becomes 0xC1, then
            // 0x3042.
            value = (value << 6) | (next & 0x3Fu);
        }
        // Indexed by sequence length; entry 0 only fills the gap. E0 80 80 has a valid shape but
        // gives 0, below 0x800, so it is rejected as overlong. ED A0 80 gives the surrogate 0xD800
        // and F4 90 80 80 gives 0x110000, both refused as well.
        const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
        result += value;
        i += length;
    }
    return result;
}

// Test names come from the rows, so a failure names the case.
template <class Row>
std::string rowName(const testing::TestParamInfo<Row> &row) {
    return row.param.name;
}

struct LcidCase {
    const char *name;
    std::uint32_t lcid;
    std::uint32_t codePage;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const LcidCase &row, std::ostream *os) { *os << row.name; }

class CodePageForLcid : public testing::TestWithParam<LcidCase> {};

TEST_P(CodePageForLcid, GivesWindowsAnsiCodePage) { EXPECT_EQ(codePageForLcid(GetParam().lcid), GetParam().codePage); }

// The low ten bits, the primary language, are not enough: 0x81A and 0xC1A share 0x1A but need 1250
// and 1251. Bits above the low sixteen must not matter, so 0x10411 gives 932 just as 0x411 does.
// Neutral, unknown and Unicode-only locales fall back to 1252.
INSTANTIATE_TEST_SUITE_P(
    Locales, CodePageForLcid,
    testing::Values(LcidCase{"EnglishUs", 0x409, 1252}, LcidCase{"Russian", 0x419, 1251},
                    LcidCase{"Czech", 0x405, 1250}, LcidCase{"Greek", 0x408, 1253}, LcidCase{"Turkish", 0x41F, 1254},
                    LcidCase{"Hebrew", 0x40D, 1255}, LcidCase{"ArabicSaudi", 0x401, 1256},
                    LcidCase{"Estonian", 0x425, 1257}, LcidCase{"Vietnamese", 0x42A, 1258},
                    LcidCase{"Thai", 0x41E, 874}, LcidCase{"Japanese", 0x411, 932}, LcidCase{"ChinesePrc", 0x804, 936},
                    LcidCase{"ChineseTaiwan", 0x404, 950}, LcidCase{"ChineseHongKong", 0xC04, 950},
                    LcidCase{"ChineseSingapore", 0x1004, 936}, LcidCase{"ChineseTraditionalNeutral", 0x7C04, 950},
                    LcidCase{"Korean", 0x412, 949}, LcidCase{"Croatian", 0x41A, 1250},
                    LcidCase{"SerbianLatin", 0x81A, 1250}, LcidCase{"SerbianCyrillic", 0xC1A, 1251},
                    LcidCase{"BosnianCyrillic", 0x201A, 1251}, LcidCase{"AzeriLatin", 0x42C, 1254},
                    LcidCase{"AzeriCyrillic", 0x82C, 1251}, LcidCase{"UzbekLatin", 0x443, 1254},
                    LcidCase{"UzbekCyrillic", 0x843, 1251}, LcidCase{"MongolianTraditionalScript", 0x850, 1252},
                    LcidCase{"PunjabiArabicScript", 0x846, 1256}, LcidCase{"JapaneseWithSortId", 0x10411, 932},
                    LcidCase{"Neutral", 0, 1252}, LcidCase{"ArmenianHasNoAnsiPage", 0x42B, 1252},
                    LcidCase{"UnknownLanguage", 0x3FF, 1252}),
    rowName<LcidCase>);

// The views point at string literals, which outlive the tests, and their sv suffix keeps embedded
// NULs in the length.
struct DecodeCase {
    const char *name;
    std::uint32_t codePage;
    std::string_view input;
    std::u32string_view expected;
};

void PrintTo(const DecodeCase &row, std::ostream *os) { *os << row.name; }

class DecodeText : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeText, GivesExpectedCharacters) {
    const DecodeCase &row = GetParam();
    const std::string utf8 = decodeText(bytesOf(row.input), row.codePage);
    const std::optional<std::u32string> decoded = codePoints(utf8);
    // Has to be fatal, because the next line dereferences the optional.
    ASSERT_TRUE(decoded.has_value()) << "not valid UTF-8";
    EXPECT_EQ(*decoded, row.expected);
}

// The 932 rows fix the recovery rules. A lead with no usable second byte becomes one U+FFFD, and
// an ASCII byte after it survives: 85 40 gives U+FFFD and @. When the second byte of an unmapped
// pair is high, both bytes are replaced, so 85 9F 82 A0 gives two U+FFFD and then the intact pair.
INSTANTIATE_TEST_SUITE_P(
    Texts, DecodeText,
    testing::Values(
        DecodeCase{"EmptyInput", 1252, ""sv, U""sv}, DecodeCase{"EmptyInputDoubleByte", 932, ""sv, U""sv},
        DecodeCase{"AsciiPassesThrough", 1251, "IDispatch_Invoke 42"sv, U"IDispatch_Invoke 42"sv},
        DecodeCase{"EAcuteIn1252", 1252, "caf\xE9"sv, U"café"sv}, DecodeCase{"EuroIn1252", 1252, "\x80"sv, U"€"sv},
        DecodeCase{"UndefinedBytesIn1252BecomeC1", 1252, "\x81\x8D\x8F\x90\x9D"sv, U"\u0081\u008D\u008F\u0090\u009D"sv},
        DecodeCase{"UndefinedHighByteIn1253KeepsLatin1Value", 1253, "\xAA"sv, U"\u00AA"sv},
        DecodeCase{"NulKept", 1252, "a\0b"sv, U"a\0b"sv},
        DecodeCase{"UnknownCodePageReadAs1252", 12345, "\x80\xE9"sv, U"€é"sv},
        DecodeCase{"CyrillicIn1251", 1251, "\xCF\xF0\xE8\xE2\xE5\xF2"sv, U"Привет"sv},
        DecodeCase{"GreekIn1253", 1253, "\xC1\xE8\xDE\xED\xE1"sv, U"Αθήνα"sv},
        DecodeCase{"HebrewHolamHaserIn1255", 1255, "\xCA"sv, U"\u05BA"sv},
        DecodeCase{"ThaiIn874", 874, "\xA1"sv, U"ก"sv},
        DecodeCase{"CombiningMarkIn1258StaysSeparate", 1258, "a\xEC"sv, U"a\u0301"sv},
        DecodeCase{"ShiftJisPairIn932", 932, "\x82\xA0"sv, U"あ"sv},
        DecodeCase{"ShiftJisSecondByteBackslashIn932", 932, "\x83\x5C"sv, U"ソ"sv},
        DecodeCase{"HalfWidthKatakanaIn932", 932, "\xB1"sv, U"ｱ"sv},
        DecodeCase{"TruncatedLeadAtEndIn932", 932, "A\x82"sv, U"A\uFFFD"sv},
        DecodeCase{"LeadBeforeSpaceIn932", 932, "\x82 x"sv, U"\uFFFD x"sv},
        DecodeCase{"UnmappedPairIn932DoesNotEatNextCharacter", 932, "\x85\x9F\x82\xA0"sv, U"\uFFFD\uFFFDあ"sv},
        DecodeCase{"UnmappedPairIn932RereadsAsciiSecondByte", 932, "\x85\x40"sv, U"\uFFFD@"sv},
        DecodeCase{"NulKeptIn932", 932, "\x82\xA0\0\x82\xA0"sv, U"あ\0あ"sv},
        DecodeCase{"GbkIn936", 936, "\xC4\xE3\xBA\xC3"sv, U"你好"sv},
        DecodeCase{"HangulIn949", 949, "\xB0\xA1"sv, U"가"sv},
        DecodeCase{"UnifiedHangulExtensionIn949", 949, "\x81\x41"sv, U"갂"sv},
        DecodeCase{"Big5In950", 950, "\xA4\x40"sv, U"一"sv}),
    rowName<DecodeCase>);

// The same byte must come out as Cyrillic U+0410 under 0x419 and as U+00C0 under 0x409. Malformed
// output fails too, since an empty optional equals no string.
TEST(DecodeLibraryText, ChoosesCodePageFromLcid) {
    const auto bytes = bytesOf("\xC0"sv);
    EXPECT_EQ(codePoints(decodeLibraryText(bytes, 0x419)), U"А"s);
    EXPECT_EQ(codePoints(decodeLibraryText(bytes, 0x409)), U"À"s);
}

class SingleByteCodePage : public testing::TestWithParam<std::uint32_t> {};

// Lossless: each byte alone is one character, no two bytes share one, and a byte decodes the
// same wherever it stands.
TEST_P(SingleByteCodePage, EveryByteIsADistinctCharacter) {
    std::set<char32_t> seen;
    std::string allBytes;
    std::string oneByOne;
    // The counter is wider than a byte, as a std::uint8_t would wrap before reaching 256 and never
    // end the loop.
    for (unsigned value = 0; value < 256; ++value) {
        const auto byte = static_cast<std::uint8_t>(value);
        allBytes += static_cast<char>(byte);
        const std::string utf8 = decodeText(std::span(&byte, 1), GetParam());
        oneByOne += utf8;
        const std::optional<std::u32string> decoded = codePoints(utf8);
        ASSERT_TRUE(decoded.has_value()) << "byte " << value;
        ASSERT_EQ(decoded->size(), 1u) << "byte " << value;
        if (value < 0x80) {
            EXPECT_EQ((*decoded)[0], char32_t{value}) << "byte " << value;
        }
        // Undefined bytes must keep a character of their own, because a replacement character
        // would lose which byte it was.
        EXPECT_NE((*decoded)[0], U'\uFFFD') << "byte " << value;
        EXPECT_TRUE(seen.insert((*decoded)[0]).second) << "byte " << value << " repeats";
    }
    // Decoding all 256 bytes in one call must equal the joined single results, which rules out
    // state carried from byte to byte.
    EXPECT_EQ(decodeText(bytesOf(allBytes), GetParam()), oneByOne);
}

INSTANTIATE_TEST_SUITE_P(WindowsPages, SingleByteCodePage,
                         testing::Values(874u, 1250u, 1251u, 1252u, 1253u, 1254u, 1255u, 1256u, 1257u, 1258u));

class DoubleByteCodePage : public testing::TestWithParam<std::uint32_t> {};

// Arbitrary bytes always decode to valid text in which no byte vanishes: each character
// accounts for one or two input bytes.
TEST_P(DoubleByteCodePage, ArbitraryBytesGiveValidTextWithoutDroppingBytes) {
    // Seeding with the code page makes each run repeat the same bytes, so a reported round can be
    // reproduced.
    std::mt19937 random(GetParam());
    for (int round = 0; round < 2000; ++round) {
        // Lengths run from 0 to 11, so empty input and leads cut off at the end both occur.
        std::vector<std::uint8_t> bytes(random() % 12);
        for (std::uint8_t &byte : bytes) {
            const auto raw = static_cast<std::uint8_t>(random() & 0xFF);
            // Forces about a quarter of the bytes into ASCII on top of those already there, so
            // leads often meet a low second byte.
            byte = (random() % 4 == 0) ? static_cast<std::uint8_t>(raw & 0x7F) : raw;
        }
        const std::optional<std::u32string> decoded = codePoints(decodeText(bytes, GetParam()));
        ASSERT_TRUE(decoded.has_value()) << "round " << round;
        EXPECT_LE(decoded->size(), bytes.size());
        // With the check above, this bounds the count: 11 bytes must give 6 to 11 characters, and
        // no bytes give none.
        EXPECT_GE(decoded->size() * 2, bytes.size());
    }
}

INSTANTIATE_TEST_SUITE_P(WindowsPages, DoubleByteCodePage, testing::Values(932u, 936u, 949u, 950u));

} // namespace
} // namespace qm::typelib

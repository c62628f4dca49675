// Reading and writing UTF-8: every ill-formed sequence (stray continuation bytes, overlong forms,
// encoded surrogates, values past U+10FFFF, characters cut short) is found where it stands and
// replaced without swallowing the character after it.

#include "qm/Utf8.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

namespace qm {
namespace {

// The text with each ill-formed sequence replaced, as a reader that shows text would.
std::string replaced(std::string_view text) {
    // Copies well-formed characters through append, so the text is decoded and encoded again, and
    // puts one U+FFFD wherever decode reports an ill-formed sequence.
    std::string out;
    // There is no step in the loop header: i moves by the length decode reports, which must be at
    // least 1 for bad input too, or the loop would never end. For "a\x80z" i goes 0, 1, 2, 3. For
    // E2 82 followed by A, the first step is 2 bytes and A is read as itself.
    for (std::size_t i = 0; i < text.size();) {
        const utf8::Sequence sequence = utf8::decode(text, i);
        if (sequence.wellFormed) utf8::append(out, sequence.codePoint);
        else out += utf8::ReplacementText;
        i += sequence.length;
    }
    return out;
}

struct DecodeRow {
    const char *name;
    // A view and not a C string, because a row may hold a NUL byte.
    std::string_view bytes;
    std::string_view expected; // the text after replacement
};

void PrintTo(const DecodeRow &row, std::ostream *out) { *out << row.name; }

class Utf8Decode : public ::testing::TestWithParam<DecodeRow> {};

TEST_P(Utf8Decode, ReplacesEachIllFormedSequence) {
    const DecodeRow &row = GetParam();
    EXPECT_EQ(replaced(row.bytes), row.expected);
    // Replacement leaves well-formed text as it was and changes anything else, so comparing the
    // two columns also gives the answer isValid owes; no third column is needed.
    EXPECT_EQ(utf8::isValid(row.bytes), row.bytes == row.expected);
}

// U+FFFD as a string literal, so that neighbouring literals join at compile time: R "A" is four
// bytes, R R is six.
#define R "\xEF\xBF\xBD"

// The number of R in a row is the number of steps decode takes. E2 82 could still begin a
// character, so the two bytes give one R. After E0 the second byte must be A0 to BF, so E0 80 AF
// fails at its first byte and the two strays follow: three R. Likewise F4 allows 80 to 8F, hence
// four for F4 90 80 80.
INSTANTIATE_TEST_SUITE_P(
    Rows, Utf8Decode,
    ::testing::Values(
        DecodeRow{"ascii_and_nul", std::string_view("a\0b", 3), std::string_view("a\0b", 3)},
        DecodeRow{"two_bytes", "\xC3\xA9", "\xC3\xA9"}, DecodeRow{"three_bytes", "\xE2\x82\xAC", "\xE2\x82\xAC"},
        DecodeRow{"last_before_surrogates", "\xED\x9F\xBF", "\xED\x9F\xBF"},
        DecodeRow{"first_after_surrogates", "\xEE\x80\x80", "\xEE\x80\x80"},
        DecodeRow{"four_bytes", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        DecodeRow{"first_four_byte_form", "\xF0\x90\x80\x80", "\xF0\x90\x80\x80"},
        DecodeRow{"last_code_point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        DecodeRow{"past_last_code_point", "\xF4\x90\x80\x80", R R R R},
        DecodeRow{"lead_past_f4", "\xF5\x80\x80\x80", R R R R}, DecodeRow{"bytes_fe_ff", "\xFE\xFF", R R},
        DecodeRow{"lone_continuation", "a\x80z", "a" R "z"}, DecodeRow{"continuations_in_a_row", "\x80\xBF", R R},
        DecodeRow{"overlong_two_bytes", "\xC0\xAF", R R}, DecodeRow{"overlong_two_bytes_c1", "\xC1\xBF", R R},
        DecodeRow{"overlong_three_bytes", "\xE0\x80\xAF", R R R},
        DecodeRow{"overlong_four_bytes", "\xF0\x80\x80\xAF", R R R R},
        DecodeRow{"high_surrogate", "\xED\xA0\x80", R R R}, DecodeRow{"low_surrogate", "\xED\xBF\xBF", R R R},
        DecodeRow{"surrogate_pair_encoded_apart", "\xED\xA0\xBD\xED\xB8\x80", R R R R R R},
        DecodeRow{"three_bytes_cut_at_the_end", "\xE2\x82", R},
        DecodeRow{"three_bytes_cut_before_ascii",
                  "\xE2\x82"
                  "A",
                  R "A"},
        DecodeRow{"four_bytes_cut_before_a_character", "\xF0\x9F\x98\xC3\xA9", R "\xC3\xA9"},
        DecodeRow{"lead_before_a_lead", "\xC3\xC3\xA9", R "\xC3\xA9"}),
    [](const ::testing::TestParamInfo<DecodeRow> &row) { return std::string(row.param.name); });

#undef R

struct EncodeRow {
    char32_t codePoint;
    std::string_view bytes;
};

class Utf8Encode : public ::testing::TestWithParam<EncodeRow> {};

// Each length's first and last code point, and what is no character at all.
TEST_P(Utf8Encode, WritesTheShortestForm) {
    // For a surrogate or a value past 0x10FFFF append writes U+FFFD, so reading back is well
    // formed with length 3 there as well. The code point itself is not compared, since for those
    // rows it differs from the one put in.
    const EncodeRow &row = GetParam();
    std::string out;
    utf8::append(out, row.codePoint);
    EXPECT_EQ(out, row.bytes);
    const utf8::Sequence back = utf8::decode(out, 0);
    EXPECT_TRUE(back.wellFormed);
    EXPECT_EQ(back.length, out.size());
}

// The NUL row gives its length, as a view made from "\0" alone would be empty.
INSTANTIATE_TEST_SUITE_P(Rows, Utf8Encode,
                         ::testing::Values(EncodeRow{0x0, std::string_view("\0", 1)}, EncodeRow{0x7F, "\x7F"},
                                           EncodeRow{0x80, "\xC2\x80"}, EncodeRow{0x7FF, "\xDF\xBF"},
                                           EncodeRow{0x800, "\xE0\xA0\x80"}, EncodeRow{0xFFFF, "\xEF\xBF\xBF"},
                                           EncodeRow{0x10000, "\xF0\x90\x80\x80"},
                                           EncodeRow{0x10FFFF, "\xF4\x8F\xBF\xBF"}, EncodeRow{0xD800, "\xEF\xBF\xBD"},
                                           EncodeRow{0xDFFF, "\xEF\xBF\xBD"}, EncodeRow{0x110000, "\xEF\xBF\xBD"}));

} // namespace
} // namespace qm

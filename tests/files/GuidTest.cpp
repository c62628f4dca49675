// Identifiers in their registry form: what parses, what is refused, and that text, binary and
// literal forms agree.

#include "qm/Guid.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>

namespace qm {
namespace {

struct ParseRow {
    const char *name;
    const char *text;
    const char *expected; // registry form, or null when the text must be refused
};

void PrintTo(const ParseRow &row, std::ostream *out) { *out << row.name; }

class GuidParse : public ::testing::TestWithParam<ParseRow> {};

TEST_P(GuidParse, GivesTheRegistryFormOrNothing) {
    const ParseRow &row = GetParam();
    const std::optional<Guid> parsed = Guid::parse(row.text);
    if (!row.expected) {
        EXPECT_FALSE(parsed.has_value()) << parsed->toString();
        return;
    }
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->toString(), row.expected);
}

constexpr const char *Form = "{17A81689-B04C-11D4-8486-0000E20453C8}";

// The rows marked "once read" were taken by the type library layer's own reading, which skipped
// dashes and braces wherever they stood; the registry and the command line now refuse them.
INSTANTIATE_TEST_SUITE_P(
    Rows, GuidParse,
    ::testing::Values(
        ParseRow{"registry_form", "{17A81689-B04C-11D4-8486-0000E20453C8}", Form},
        ParseRow{"lower_case", "{17a81689-b04c-11d4-8486-0000e20453c8}", Form},
        ParseRow{"mixed_case", "{17a81689-B04C-11d4-8486-0000E20453c8}", Form},
        ParseRow{"without_braces", "17A81689-B04C-11D4-8486-0000E20453C8", Form},
        ParseRow{"null", "{00000000-0000-0000-0000-000000000000}", "{00000000-0000-0000-0000-000000000000}"},
        ParseRow{"once_read_without_dashes", "{17A81689B04C11D484860000E20453C8}", nullptr},
        ParseRow{"once_read_bare_digits", "17A81689B04C11D484860000E20453C8", nullptr},
        ParseRow{"once_read_dash_moved", "{17A8168-9B04C-11D4-8486-0000E20453C8}", nullptr},
        ParseRow{"once_read_extra_dash", "{17A81689-B04C-11D4-8486-0000-E20453C8}", nullptr},
        ParseRow{"once_read_opening_brace_only", "{17A81689-B04C-11D4-8486-0000E20453C8", nullptr},
        ParseRow{"once_read_closing_brace_only", "17A81689-B04C-11D4-8486-0000E20453C8}", nullptr},
        ParseRow{"once_read_braces_reversed", "}17A81689-B04C-11D4-8486-0000E20453C8{", nullptr},
        ParseRow{"once_read_doubled_braces", "{{17A81689-B04C-11D4-8486-0000E20453C8}}", nullptr},
        ParseRow{"once_read_brace_inside", "{17A81689-B04C-11D4-{8486}-0000E20453C8}", nullptr},
        ParseRow{"once_read_dashes_only_between_pairs", "{17-A8-16-89-B0-4C-11-D4-84-86-00-00-E2-04-53-C8}", nullptr},
        ParseRow{"blank_around", " {17A81689-B04C-11D4-8486-0000E20453C8}", nullptr},
        ParseRow{"not_hexadecimal", "{17A8168G-B04C-11D4-8486-0000E20453C8}", nullptr},
        ParseRow{"sign_in_a_field", "{+7A81689-B04C-11D4-8486-0000E20453C8}", nullptr},
        ParseRow{"one_digit_short", "{17A81689-B04C-11D4-8486-0000E20453C}", nullptr},
        ParseRow{"one_digit_long", "{17A81689-B04C-11D4-8486-0000E20453C88}", nullptr}, ParseRow{"empty", "", nullptr},
        ParseRow{"braces_only", "{}", nullptr}),
    [](const ::testing::TestParamInfo<ParseRow> &row) { return std::string(row.param.name); });

TEST(Guid, LiteralInTheSourceEqualsTheParsedText) {
    constexpr Guid literal = guid("{3917FC06-F2CE-4339-BCF3-FA752ED0A98D}");
    EXPECT_EQ(Guid::parse("{3917FC06-F2CE-4339-BCF3-FA752ED0A98D}"), literal);
    EXPECT_EQ(literal.bytes[0], 0x39);
    EXPECT_EQ(literal.bytes[15], 0x8D);
    EXPECT_TRUE(Guid{}.isNull());
    EXPECT_FALSE(literal.isNull());
}

// Type library files hold the structure: the first three fields little-endian.
TEST(Guid, BinaryFormReadsTheFirstThreeFieldsLittleEndian) {
    constexpr std::array<std::uint8_t, 16> stored = {0x89, 0x16, 0xA8, 0x17, 0x4C, 0xB0, 0xD4, 0x11,
                                                     0x84, 0x86, 0x00, 0x00, 0xE2, 0x04, 0x53, 0xC8};
    EXPECT_EQ(Guid::fromBinary(stored).toString(), Form);
    EXPECT_EQ(Guid::fromBinary(stored), guid("{17A81689-B04C-11D4-8486-0000E20453C8}"));
}

} // namespace
} // namespace qm

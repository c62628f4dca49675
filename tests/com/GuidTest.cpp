// Identifiers in their registry form: what parses, what does not, and that text and bytes agree.

#include "qm/com/Com.h"

#include <gtest/gtest.h>

#include <ostream>

namespace qm::com {
namespace {

// Each row sends a text through Guid::parse and, if it is accepted, back through toString, so that
// several spellings must end in one form with braces, dashes and capital letters. A null expected
// text means that parse must return nothing. A separate test holds the compile-time guid() to the
// same result as the run-time parser and fixes where the digits land in the bytes.
struct ParseRow {
    const char *name;
    const char *text;
    const char *expected;   // registry form, or null when the text must be refused
};

void PrintTo(const ParseRow &row, std::ostream *out) { *out << row.name; }

class GuidParse : public ::testing::TestWithParam<ParseRow> {};

TEST_P(GuidParse, GivesTheRegistryFormOrNothing) {
    const ParseRow &row = GetParam();
    const std::optional<Guid> parsed = Guid::parse(row.text);
    if (!row.expected) {
        EXPECT_FALSE(parsed.has_value());
        return;
    }
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->toString(), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GuidParse,
    ::testing::Values(
        ParseRow{"registry_form", "{17A81689-B04C-11D4-8486-0000E20453C8}", "{17A81689-B04C-11D4-8486-0000E20453C8}"},
        ParseRow{"lower_case", "{17a81689-b04c-11d4-8486-0000e20453c8}", "{17A81689-B04C-11D4-8486-0000E20453C8}"},
        ParseRow{"without_braces", "17A81689-B04C-11D4-8486-0000E20453C8", "{17A81689-B04C-11D4-8486-0000E20453C8}"},
        ParseRow{"one_brace", "{17A81689-B04C-11D4-8486-0000E20453C8", nullptr},
        ParseRow{"dash_moved", "{17A8168-9B04C-11D4-8486-0000E20453C8}", nullptr},
        ParseRow{"not_hexadecimal", "{17A8168G-B04C-11D4-8486-0000E20453C8}", nullptr},
        ParseRow{"one_digit_short", "{17A81689-B04C-11D4-8486-0000E20453C}", nullptr},
        ParseRow{"empty", "", nullptr}),
    [](const ::testing::TestParamInfo<ParseRow> &row) { return std::string(row.param.name); });

TEST(Guid, LiteralInTheSourceEqualsTheParsedText) {
    // constexpr makes the compiler evaluate guid(), so the build itself breaks if the function can
    // no longer do this.
    constexpr Guid literal = guid("{3917FC06-F2CE-4339-BCF3-FA752ED0A98D}");
    EXPECT_EQ(Guid::parse("{3917FC06-F2CE-4339-BCF3-FA752ED0A98D}"), literal);
    // Bytes follow the order of the written digits: 39 comes first and 8D last. A layout with the
    // first group in little-endian order would have 06 here.
    EXPECT_EQ(literal.bytes[0], 0x39);
    EXPECT_EQ(literal.bytes[15], 0x8D);
    EXPECT_TRUE(Guid{}.isNull());
    EXPECT_FALSE(literal.isNull());
}

} // namespace
} // namespace qm::com

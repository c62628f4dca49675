#include <qm/surface/LineBreaking.h>

#include <gtest/gtest.h>

#include <ostream>

namespace qm::surface {
namespace {

// A made-up measure (every character 100 units wide) makes the expected breaks readable.
double characterCount(QStringView text) { return 100.0 * static_cast<double>(text.size()); }

struct LineCase {
    const char *name;
    const char *rest;
    double available;
    bool fresh;
    const char *expectedText;
    qsizetype expectedConsumed;
};

// Failing rows print by name.
void PrintTo(const LineCase &row, std::ostream *out) { *out << row.name; }

class TakeLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(TakeLine, BreaksAtTheLastFittingWord)
{
    const LineCase &row = GetParam();
    const TakenLine taken = takeLine(QString::fromUtf8(row.rest), row.available, row.fresh, characterCount);
    EXPECT_EQ(taken.text, QString::fromUtf8(row.expectedText));
    EXPECT_EQ(taken.consumed, row.expectedConsumed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TakeLine,
    ::testing::Values(
        LineCase{"whole_text_fits", "one two", 700, true, "one two", 7},
        LineCase{"exact_fit_stays_on_the_line", "one two", 700, false, "one two", 7},
        LineCase{"breaks_after_last_fitting_word", "one two three", 1000, true, "one two", 8},
        LineCase{"spaces_at_the_break_are_used_up", "one   two", 500, true, "one", 6},
        LineCase{"leading_spaces_are_kept_as_indent", "  one two", 500, true, "  one", 6},
        LineCase{"word_too_long_on_a_used_line_takes_nothing", "abcdefgh", 300, false, "", 0},
        LineCase{"word_too_long_on_a_fresh_line_is_split", "abcdefgh ij", 300, true, "abc", 3},
        LineCase{"no_room_on_a_fresh_line_still_takes_one_character", "abc", 0, true, "a", 1},
        LineCase{"only_spaces_are_used_up", "   ", 100, true, "", 3},
        LineCase{"trailing_spaces_are_not_measured", "one   ", 300, false, "one", 6}),
    [](const ::testing::TestParamInfo<LineCase> &row) { return std::string(row.param.name); });

} // namespace
} // namespace qm::surface

#include <qm/surface/LineBreaking.h>

#include <gtest/gtest.h>

#include <ostream>

namespace qm::surface {
namespace {

// A made-up measure (every character 100 units wide) makes the expected breaks readable.
double characterCount(QStringView text) { return 100.0 * static_cast<double>(text.size()); }

// Real widths do not add up: kerning and shaping make a line measure a little more or less than
// its words. These measures make the gap large, so that the words' widths point at the wrong
// break and only the measured line may decide.
double widerTogether(QStringView text) {
    const auto n = static_cast<double>(text.size());
    return 100.0 * n + n * n;
}
double widerApart(QStringView text) { return 100.0 * static_cast<double>(text.size()) + 150.0; }

struct LineCase {
    const char *name;
    const char *rest;
    double available;
    bool fresh;
    const char *expectedText;
    qsizetype expectedConsumed;
    double (*measure)(QStringView) = characterCount;
};

// Failing rows print by name.
void PrintTo(const LineCase &row, std::ostream *out) { *out << row.name; }

class TakeLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(TakeLine, BreaksAtTheLastFittingWord) {
    const LineCase &row = GetParam();
    const TakenLine taken = takeLine(QString::fromUtf8(row.rest), row.available, row.fresh, row.measure);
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
        LineCase{"trailing_spaces_are_not_measured", "one   ", 300, false, "one", 6},
        // "aa bb" 525, "aa bb cc" 864, while the words add up to 822.
        LineCase{"line_wider_than_its_words_breaks_earlier", "aa bb cc dd", 850, false, "aa bb", 6, widerTogether},
        // "aa bb cc" 950, "aa bb cc dd" 1250, while the words add up to 1250 and 1700.
        LineCase{"line_narrower_than_its_words_breaks_later", "aa bb cc dd", 1000, false, "aa bb cc", 9, widerApart},
        LineCase{"line_narrower_than_its_words_fits_whole", "aa bb cc dd", 1300, false, "aa bb cc dd", 11, widerApart}),
    [](const ::testing::TestParamInfo<LineCase> &row) { return std::string(row.param.name); });

} // namespace
} // namespace qm::surface

/*
 * Checks the text numberText() gives for numbers, booleans, currency and dates, and that a string
 * gives none. Each table row is one test, named by its first field.
 */
#include "engine/VariantText.h"

#include <gtest/gtest.h>

namespace {

using qm::typelib::Variant;
namespace vt = qm::typelib::vt;

// The tag and the C++ type of the value go together: signed, currency and boolean values are held
// as int64_t, unsigned ones as uint64_t, dates as double.
struct NumberCase {
    const char *name;
    Variant value;
    const char *text;
};

class NumberText : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberText, ConvertsAsBasicDoes) {
    EXPECT_EQ(qm::engine::numberText(GetParam().value).value_or("<none>"), GetParam().text);
}

// Currency counts ten-thousandths, so 15000 is 1.5. Dates count days from 12/30/1899, so -1 is the
// day before, and the fraction .75 is 18 hours, 6 PM.
INSTANTIATE_TEST_SUITE_P(
    Values, NumberText,
    ::testing::Values(NumberCase{"negative_long", {vt::I4, std::int64_t{-7}}, "-7"},
                      NumberCase{"unsigned_long_above_int32", {vt::UI4, std::uint64_t{4000000000U}}, "4000000000"},
                      NumberCase{"byte", {vt::UI1, std::uint64_t{255}}, "255"},
                      NumberCase{"boolean_true", {vt::Bool, std::int64_t{-1}}, "True"},
                      NumberCase{"boolean_false", {vt::Bool, std::int64_t{0}}, "False"},
                      NumberCase{"double_fraction", {vt::R8, 2.5}, "2.5"},
                      NumberCase{"double_large_uses_exponent", {vt::R8, 1e20}, "1E+20"},
                      NumberCase{"single_keeps_seven_digits", {vt::R4, 3.14159274}, "3.141593"},
                      NumberCase{"currency_drops_trailing_zeros", {vt::Cy, std::int64_t{15000}}, "1.5"},
                      NumberCase{"currency_negative_whole", {vt::Cy, std::int64_t{-20000}}, "-2"},
                      NumberCase{"date_only", {vt::Date, 36526.0}, "1/1/2000"},
                      NumberCase{"date_with_time", {vt::Date, 36526.75}, "1/1/2000 6:00:00 PM"},
                      NumberCase{"day_zero_is_time_alone", {vt::Date, 0.5}, "12:00:00 PM"},
                      NumberCase{"date_before_day_zero", {vt::Date, -1.0}, "12/29/1899"},
                      NumberCase{"string_is_no_number", {vt::Bstr, std::string("x")}, "<none>"}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

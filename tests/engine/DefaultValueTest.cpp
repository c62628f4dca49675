/*
 * Checks how a parameter's default value is turned into text. The value is a variant, a kind
 * together with its content, and goes to ProduceDefaultValue with or without a type from the
 * library. Without a type the kind alone decides how the content is written. With an enumeration
 * the number is looked up among its members.
 */
#include "EngineFixture.h"

namespace {

using qm::engine::testing::EngineFixture;
using qm::typelib::Variant;
namespace vt = qm::typelib::vt;

// An empty text in a row means that nothing is written for the value.
struct DefaultCase {
    const char *name;
    Variant value;
    const char *text;
};

class DefaultWithoutType : public ::testing::TestWithParam<DefaultCase> {};

// Passing nullopt says that the parameter has no type of its own to consult.
TEST_P(DefaultWithoutType, IsWrittenByTheKindOfValue) {
    EngineFixture fixture("prototypes.tlb");
    EXPECT_EQ(fixture.engine().ProduceDefaultValue(GetParam().value, std::nullopt), GetParam().text);
}

// Currency is stored as an integer scaled by 10000, so 12345 is written as 1.2345. A boolean holds
// -1 for True. A string is put in quotes, but an empty one gives no text at all, not a pair of
// quotes. Kinds such as objects and records are written by a word, without their content.
INSTANTIATE_TEST_SUITE_P(Kinds, DefaultWithoutType,
                         ::testing::Values(DefaultCase{"empty", {vt::Empty, {}}, "Empty"},
                                           DefaultCase{"null", {vt::Null, {}}, "Null"},
                                           DefaultCase{"integer", {vt::I2, std::int64_t{-3}}, "-3"},
                                           DefaultCase{"long", {vt::I4, std::int64_t{100000}}, "100000"},
                                           DefaultCase{"double", {vt::R8, 0.25}, "0.25"},
                                           DefaultCase{"currency", {vt::Cy, std::int64_t{12345}}, "1.2345"},
                                           DefaultCase{"boolean", {vt::Bool, std::int64_t{-1}}, "True"},
                                           DefaultCase{"string_quoted", {vt::Bstr, std::string("a b")}, "\"a b\""},
                                           DefaultCase{"empty_string_gives_nothing", {vt::Bstr, std::string()}, ""},
                                           DefaultCase{"object", {vt::Dispatch, {}}, "Object"},
                                           DefaultCase{"error", {vt::Error, std::int64_t{5}}, "Error"},
                                           DefaultCase{"variant", {vt::Variant, {}}, "Variant"},
                                           DefaultCase{"unknown_object", {vt::Unknown, {}}, "DataObject"},
                                           DefaultCase{"record", {vt::Record, {}}, "UserDefinedType"},
                                           DefaultCase{"array_of_no_type", {vt::Array, {}}, "Array"},
                                           // Integers of other widths keep their value rather than vanish.
                                           DefaultCase{"unsigned_long", {vt::UI4, std::uint64_t{7}}, "7"},
                                           DefaultCase{"machine_int", {vt::Int, std::int64_t{-9}}, "-9"},
                                           DefaultCase{"other_kind", {vt::Clsid, {}}, ""}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(DefaultWithType, EnumerationDefaultsAreNamedOrKeepTheirNumber) {
    EngineFixture fixture("prototypes.tlb");
    const auto sizes = fixture.library().TypeByName("SizeEnum");
    // In SizeEnum, 3 is the value of Medium and -2 that of Negative, so the names are written. No
    // member has the value 4, so the number itself remains and the default is not lost.
    EXPECT_EQ(fixture.engine().ProduceDefaultValue({vt::I4, std::int64_t{3}}, sizes), "Medium");
    EXPECT_EQ(fixture.engine().ProduceDefaultValue({vt::I4, std::int64_t{-2}}, sizes), "Negative");
    EXPECT_EQ(fixture.engine().ProduceDefaultValue({vt::I4, std::int64_t{4}}, sizes), "4");
    // An alias of an intrinsic type is no enumeration: the value is written as it is.
    EXPECT_EQ(fixture.engine().ProduceDefaultValue({vt::I4, std::int64_t{8}}, fixture.library().TypeByName("Handle32")),
              "8");
}

} // namespace

/*
 * Compares the text a JsonWriter produces with the exact text expected, from single strings and
 * numbers up to nested, indented documents. The tables hold one row per case; the test beside each
 * table builds a fresh writer on a string stream, feeds it the row's value or calls and looks at
 * the result. The writer depends on the order of its calls: inside an object a key comes before
 * its value, and an end must match the innermost open begin. Rows that break this order expect
 * std::logic_error instead of text. The last tests look at when the text reaches its target,
 * during the writer's life and after it.
 */
#include "JsonWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

using qm::cli::JsonWriter;

// U+FFFD, the replacement character, in UTF-8. It takes the place of input bytes that are not
// valid UTF-8, so the output stays valid.
const std::string Fffd = "\xEF\xBF\xBD";

struct EscapeCase {
    const char *name;
    std::string input;
    std::string expected; // the literal without its quotes
};

class JsonStringEscaping : public testing::TestWithParam<EscapeCase> {};

// A string alone is a complete document. The stream is read while the writer still exists, so the
// text must have been handed over by the end of the value.
TEST_P(JsonStringEscaping, WritesTheExpectedLiteral) {
    std::ostringstream out;
    JsonWriter json(out);
    json.value(GetParam().input);
    EXPECT_EQ(out.str(), "\"" + GetParam().expected + "\"");
}

// Bytes that begin a valid sequence but break off are replaced together: E2 82 at the end gives
// one U+FFFD. Bytes that can't belong together are replaced singly: 80 may not follow E0, so E0 80
// AF gives three. The embedded NUL needs the explicit length 3, because a std::string built from
// the bare literal would stop after "a".
INSTANTIATE_TEST_SUITE_P(
    Table, JsonStringEscaping,
    testing::Values(EscapeCase{"Plain", "Widget 1", "Widget 1"},
                    EscapeCase{"QuotesAndBackslash", "say \"C:\\Temp\"", "say \\\"C:\\\\Temp\\\""},
                    EscapeCase{"ShortControlEscapes", "\b\f\n\r\t", "\\b\\f\\n\\r\\t"},
                    EscapeCase{"OtherControlsAsUnicode", "\x01\x1f", "\\u0001\\u001f"},
                    EscapeCase{"EmbeddedNul", std::string("a\0b", 3), "a\\u0000b"},
                    EscapeCase{"DeleteAndSlashPassThrough", "\x7f/", "\x7f/"},
                    EscapeCase{"ValidMultiByteUtf8", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
                               "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
                    EscapeCase{"LoneContinuationByte", "a\x80z", "a" + Fffd + "z"},
                    EscapeCase{"Latin1Byte", "caf\xE9", "caf" + Fffd},
                    EscapeCase{"OverlongTwoByte", "\xC0\xAF", Fffd + Fffd},
                    EscapeCase{"OverlongThreeByte", "\xE0\x80\xAF", Fffd + Fffd + Fffd},
                    EscapeCase{"Surrogate", "\xED\xA0\x80", Fffd + Fffd + Fffd},
                    EscapeCase{"BeyondU10FFFF", "\xF4\x90\x80\x80", Fffd + Fffd + Fffd + Fffd},
                    EscapeCase{"InvalidLeadByte", "\xF5\xFF", Fffd + Fffd},
                    EscapeCase{"TruncatedAtEnd", "a\xE2\x82", "a" + Fffd},
                    // The byte that breaks a sequence starts the next character, not swallowed with it.
                    EscapeCase{"TruncatedBeforeAscii", "\xE2\x82z", Fffd + "z"},
                    EscapeCase{"TruncatedBeforeQuote", "\xF0\x9F\"", Fffd + "\\\""}),
    [](const auto &row) { return std::string(row.param.name); });

struct DoubleCase {
    const char *name;
    double input;
    std::string expected;
};

class JsonDoubles : public testing::TestWithParam<DoubleCase> {};

// The text must be exact and, for finite values, must also read back as the same double. The text
// check alone covers the sign of zero, since -0.0 == 0.0 holds.
TEST_P(JsonDoubles, WritesShortestTextThatReadsBack) {
    std::ostringstream out;
    JsonWriter json(out);
    json.value(GetParam().input);
    EXPECT_EQ(out.str(), GetParam().expected);
    // JSON has no NaN or infinity; these are written as null, which strtod could not turn back
    // into the value.
    if (std::isfinite(GetParam().input)) {
        EXPECT_EQ(std::strtod(out.str().c_str(), nullptr), GetParam().input);
    }
}

// 0.1 + 0.2 is not the double nearest to 0.3, so it needs all 17 digits, while 0.1 and 5e-324 need
// one. Whole numbers get no decimal point: 5.0 becomes 5.
INSTANTIATE_TEST_SUITE_P(
    Table, JsonDoubles,
    testing::Values(DoubleCase{"Tenth", 0.1, "0.1"}, DoubleCase{"SumNotATenth", 0.1 + 0.2, "0.30000000000000004"},
                    DoubleCase{"Whole", 5.0, "5"}, DoubleCase{"Huge", 1e300, "1e+300"},
                    DoubleCase{"Tiny", 5e-324, "5e-324"}, DoubleCase{"NegativeZero", -0.0, "-0"},
                    DoubleCase{"NaNIsNull", std::numeric_limits<double>::quiet_NaN(), "null"},
                    DoubleCase{"InfinityIsNull", std::numeric_limits<double>::infinity(), "null"},
                    DoubleCase{"MinusInfinityIsNull", -std::numeric_limits<double>::infinity(), "null"}),
    [](const auto &row) { return std::string(row.param.name); });

struct ShapeCase {
    const char *name;
    // With 0 everything stays on one line without spaces; with 2 each member starts a line, two
    // spaces deeper per level, and a space follows the colon.
    int indent;
    // Makes the calls that build the document. The test itself adds none, so the row has to close
    // whatever it opens.
    std::function<void(JsonWriter &)> write;
    std::string expected;
};

class JsonShapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(JsonShapes, PlacesSeparatorsAndIndentation) {
    std::ostringstream out;
    JsonWriter json(out, GetParam().indent);
    GetParam().write(json);
    EXPECT_EQ(out.str(), GetParam().expected);
    // Holds once the outermost value is closed, so a row that forgot an end would fail here.
    EXPECT_TRUE(json.complete());
}

// Shared by the compact and the indented row, so the same calls show that indentation changes the
// white space and nothing else.
void nested(JsonWriter &json) {
    json.beginObject();
    json.key("a");
    json.beginArray();
    // The smallest 64-bit integer is written as a difference, because 9223372036854775808 without
    // its sign does not fit the signed type.
    json.value(std::int64_t{-9223372036854775807 - 1});
    // The largest unsigned 64-bit value. A double holds integers exactly only up to 2^53, so going
    // through one would change the digits.
    json.value(std::uint64_t{18446744073709551615U});
    json.value(true);
    json.null();
    json.endArray();
    json.key("b");
    // Opened and closed without a member: it must come out as {} even when indented, with no line
    // break between the braces.
    json.beginObject();
    json.endObject();
    // member writes key and value in one call and must place its comma just as key followed by
    // value does.
    json.member("c", std::uint16_t{65535});
    json.endObject();
}

INSTANTIATE_TEST_SUITE_P(
    Table, JsonShapes,
    testing::Values(
        ShapeCase{"CompactNested", 0, nested,
                  R"({"a":[-9223372036854775808,18446744073709551615,true,null],"b":{},"c":65535})"},
        ShapeCase{"IndentedNested", 2, nested,
                  "{\n  \"a\": [\n    -9223372036854775808,\n    18446744073709551615,\n    true,\n    null\n"
                  "  ],\n  \"b\": {},\n  \"c\": 65535\n}"},
        ShapeCase{"EmptyArrayStaysOnOneLine", 2,
                  [](JsonWriter &json) {
                      json.beginArray();
                      json.endArray();
                  },
                  "[]"},
        ShapeCase{"KeysAreEscaped", 0,
                  [](JsonWriter &json) {
                      json.beginObject();
                      // The quote and the line break are inside the key, so keys need the same
                      // escaping as string values.
                      json.member("a\"b\n", false);
                      json.endObject();
                  },
                  R"({"a\"b\n":false})"},
        // Plain short keys are written in one piece, the others piece by piece: side by side
        // they must still be separated and indented alike.
        ShapeCase{"LongAndEscapedKeysBesidePlainOnes", 2,
                  [](JsonWriter &json) {
                      json.beginObject();
                      json.member("plain", 1);
                      json.member("a\tb", 2);
                      // At 130 characters this key is not a short one, though nothing in it needs
                      // escaping; the key with the tab is the opposite case.
                      json.member(std::string(130, 'k'), 3);
                      json.member("last", 4);
                      json.endObject();
                  },
                  "{\n  \"plain\": 1,\n  \"a\\tb\": 2,\n  \"" + std::string(130, 'k') + "\": 3,\n  \"last\": 4\n}"}),
    [](const auto &row) { return std::string(row.param.name); });

struct MisuseCase {
    const char *name;
    std::function<void(JsonWriter &)> write;
};

class JsonMisuse : public testing::TestWithParam<MisuseCase> {};

// A wrong call has to throw from within the row's own calls; what the stream holds by then is not
// checked.
TEST_P(JsonMisuse, RaisesInsteadOfWritingBrokenJson) {
    std::ostringstream out;
    JsonWriter json(out);
    EXPECT_THROW(GetParam().write(json), std::logic_error);
}

// Most rows first make valid calls to bring the writer into the state in which the last call is
// wrong.
INSTANTIATE_TEST_SUITE_P(Table, JsonMisuse,
                         testing::Values(MisuseCase{"KeyAtTopLevel", [](JsonWriter &json) { json.key("a"); }},
                                         MisuseCase{"KeyInArray",
                                                    [](JsonWriter &json) {
                                                        json.beginArray();
                                                        json.key("a");
                                                    }},
                                         MisuseCase{"ValueWithoutKey",
                                                    [](JsonWriter &json) {
                                                        json.beginObject();
                                                        json.value(1);
                                                    }},
                                         MisuseCase{"TwoKeys",
                                                    [](JsonWriter &json) {
                                                        json.beginObject();
                                                        json.key("a");
                                                        // The first key is still waiting for its value, so a
                                                        // second one has to be refused.
                                                        json.key("b");
                                                    }},
                                         MisuseCase{"EndObjectAfterKey",
                                                    [](JsonWriter &json) {
                                                        json.beginObject();
                                                        json.key("a");
                                                        // Closing here would leave the key "a" without a
                                                        // value.
                                                        json.endObject();
                                                    }},
                                         MisuseCase{"MismatchedEnd",
                                                    [](JsonWriter &json) {
                                                        json.beginObject();
                                                        // The innermost open container is an object, so the
                                                        // end of an array does not fit it.
                                                        json.endArray();
                                                    }},
                                         MisuseCase{"EndWithoutBegin", [](JsonWriter &json) { json.endObject(); }},
                                         MisuseCase{"SecondTopLevelValue",
                                                    [](JsonWriter &json) {
                                                        json.value(1);
                                                        // The first number already was the whole document,
                                                        // and a second would make the text two documents in
                                                        // a row.
                                                        json.value(2);
                                                    }}),
                         [](const auto &row) { return std::string(row.param.name); });

} // namespace

namespace {

// The writer hands the stream pieces of what it gathered: a document many pieces long must
// arrive whole and in order, and what an unfinished one wrote must not be lost with the writer.
TEST(JsonStreaming, ALongDocumentReachesTheStreamWholeAndInOrder) {
    std::ostringstream out;
    std::string expected = "[";
    {
        JsonWriter json(out, 0);
        json.beginArray();
        // The 20000 members come to 288,891 bytes with quotes, commas and brackets, so lost,
        // repeated or swapped pieces would show in the comparison.
        for (int i = 0; i < 20000; ++i) {
            const std::string text = "member " + std::to_string(i);
            json.value(text);
            // Builds the same text independently of the writer, with a comma before every member
            // but the first.
            expected += (i > 0 ? ",\"" : "\"") + text + "\"";
        }
        json.endArray();
        expected += "]";
        // Closing the outermost array must hand over the rest at once, while the writer still
        // exists.
        EXPECT_EQ(out.str(), expected);
    }
    // Checked again after the destructor, which must not write the last piece a second time.
    EXPECT_EQ(out.str(), expected);
}

// The writer can also be given a std::string as its target. Both writers get the same calls and
// the default indentation, which the expected text shows to be two spaces.
TEST(JsonStreaming, AStringGetsWhatAStreamGets) {
    std::ostringstream stream;
    std::string text;
    {
        JsonWriter toStream(stream);
        JsonWriter toText(text);
        for (JsonWriter *json : {&toStream, &toText}) {
            json->beginObject();
            json->member("name", "Widget \"1\"");
            json->key("members");
            json->beginArray();
            json->value(7);
            json->endArray();
            json->endObject();
        }
    }
    // Compared after the block, when both writers are gone and have nothing left to hand over.
    EXPECT_EQ(text, stream.str());
    EXPECT_EQ(text, "{\n  \"name\": \"Widget \\\"1\\\"\",\n  \"members\": [\n    7\n  ]\n}");
}

// The destructor passes on what was gathered but does not close the object: the text ends without
// its brace, so it shows how far the writing got.
TEST(JsonStreaming, AnUnfinishedDocumentIsOnTheStreamWhenTheWriterGoes) {
    std::ostringstream out;
    {
        JsonWriter json(out, 0);
        json.beginObject();
        json.member("name", "Widget");
    }
    EXPECT_EQ(out.str(), "{\"name\":\"Widget\"");
}

} // namespace

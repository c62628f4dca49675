/*
 * Checks the reader and writer of registry export files against each other and against fixed
 * texts. Most tests are tables of rows: a row's text is turned into bytes, parsed into a tree of
 * keys, and compared with an expected value or with the tree's listing, one string for a key and
 * one for a value. The round-trip tests then write the tree out and parse the result again, so a
 * loss on either side shows as a difference between two listings. The last table expects failure
 * instead, and also covers the parser for Wine's own registry files.
 */
#include "RegistryTestSupport.h"

#include "qm/registry/RegFiles.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace qm::registry {
namespace {

using namespace std::literals;
using test::bytesOf;
using test::listing;
using test::RowName;

// How a row's UTF-8 text becomes the bytes of a file. The encoding is chosen apart from the header
// line, because the parser has to cope with combinations such as a REGEDIT4 file in UTF-8.
enum class Encoding { Utf16WithMark, Utf8, Utf8WithMark, Windows1252 };

// UTF-16 code units of UTF-8 text (the tests' texts stay in the Basic Multilingual Plane).
std::u16string unitsOf(std::string_view utf8) {
    // The input must be whole, valid UTF-8: the continuation bytes are read without a check
    // against the end of the text.
    std::u16string units;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the length of the sequence, and its low bits begin the code point;
        // each continuation byte adds six more. For the euro sign E2 82 AC the length is 3 and the
        // start is 2, then (2 << 6) | 0x02 = 0x82, then (0x82 << 6) | 0x2C = 0x20AC. A four-byte
        // sequence would be taken for one of three.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
        char32_t cp = length == 1 ? lead : length == 2 ? (lead & 0x1Fu) : (lead & 0x0Fu);
        for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        // One unit holds the code point only up to U+FFFF; there is no surrogate pair here, so a
        // test text beyond that must be given as stored bytes, not through this function.
        units += static_cast<char16_t>(cp);
        i += length;
    }
    return units;
}

// Gives the file as it would lie on disk. Only the two encodings with a mark put one in front; the
// others leave the parser to tell the encoding from the bytes.
std::vector<std::uint8_t> encode(std::string_view utf8, Encoding encoding) {
    switch (encoding) {
    case Encoding::Utf16WithMark: return test::utf16leWithMark(unitsOf(utf8));
    case Encoding::Utf8: return bytesOf(utf8);
    case Encoding::Utf8WithMark: return bytesOf("\xEF\xBB\xBF"s + std::string(utf8));
    // Windows-1252 agrees with the first 256 code points except in the range 0x80 to 0x9F, where
    // the euro sign sits at 0x80. Only that one exception is mapped, so a row that needs another
    // character of that range must add it here, or the cast writes the wrong byte.
    case Encoding::Windows1252: {
        std::vector<std::uint8_t> bytes;
        for (const char16_t unit : unitsOf(utf8))
            bytes.push_back(unit == u'\u20AC' ? 0x80 : static_cast<std::uint8_t>(unit));
        return bytes;
    }
    }
    // Reached only for a value outside the enumeration, since each case above returns.
    return {};
}

// Parses as the file of the current user's root. Keys come back relative to that root, which is
// why the tests look for "Software\Test" without the root's name.
Expected<Key> parseUser(const std::vector<std::uint8_t> &bytes) { return parseExportFile(bytes, "HKEY_CURRENT_USER"); }

// ---- Files of every encoding: each value reads as the registry holds it, and survives our
// writing it back. ----

struct EncodedValue {
    // Names the test case through RowName, and is printed for the row when it fails.
    const char *name;
    Encoding encoding;
    // The version line, kV5 or kV4. It settles how the bytes of hex(2) and hex(7) data are read.
    const char *header;
    // One value as it stands in the file, possibly continued over several lines.
    std::string valueLine; // UTF-8 here, encoded as the row says
    // The name to look the value up by; "" is the default value, written as @ in the file.
    const char *valueName;
    // The value as the tree holds it: text is kept in UTF-8 whatever the file used, with its
    // terminating NUL as part of the data.
    Value expected;
};

// GoogleTest finds this by the type of its argument, so it must stay in the same namespace as the
// row. Without it a failure would show the row in a generic form instead of its name.
void PrintTo(const EncodedValue &row, std::ostream *os) { *os << row.name; }

// The fixture adds nothing of its own; it ties the row type to the test below.
class ExportFileEncodings : public testing::TestWithParam<EncodedValue> {};

// Two checks in turn: the value read is the expected one, and the whole tree survives being
// written and read again. The second check alone would pass if the reader misread the value in a
// stable way.
TEST_P(ExportFileEncodings, ReadTheValueAndWriteItBackLosslessly) {
    const EncodedValue &row = GetParam();
    const std::string text =
        std::string(row.header) + "\r\n\r\n[HKEY_CURRENT_USER\\Software\\Test]\r\n" + row.valueLine + "\r\n\r\n";
    // The text is put together in UTF-8 first and encoded as a whole, so the header and section
    // lines are in the row's encoding too.
    const auto hive = parseUser(encode(text, row.encoding));
    ASSERT_TRUE(hive) << hive.error().message;
    const Key *key = hive->find("Software\\Test");
    // These must be ASSERT and not EXPECT, as the lines after them go through the pointers.
    ASSERT_NE(key, nullptr);
    ASSERT_NE(key->value(row.valueName), nullptr);
    EXPECT_EQ(test::describe(*key->value(row.valueName)), test::describe(row.expected));

    // The writer produces UTF-16 with a mark and the version 5.00 header, so this second reading
    // takes the same path for each row, whatever encoding the row began with.
    const auto again = parseUser(writeExportFile(*hive, "HKEY_CURRENT_USER"));
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_EQ(listing(*again), listing(*hive));
}

// Under this header the bytes of hex(2) and hex(7) are UTF-16, low byte first, even when the file
// itself is UTF-8: ac,20,00,00 is the euro sign and a NUL.
constexpr const char *kV5 = "Windows Registry Editor Version 5.00";
// Under this header the same hex forms hold single-byte text: e9,00,80,00,00 is e-acute, NUL, euro
// sign, NUL, NUL in Windows-1252, which the tree then holds in UTF-8.
constexpr const char *kV4 = "REGEDIT4";

// The REGEDIT4 strings come both in UTF-8 (C3 A9) and in Windows-1252 (E9) and must give the same
// text, so the reader has to tell the two apart. The dword and binary rows fix the leniencies:
// fewer than eight digits (ff is 255), spaces around the equals sign and the commas, single hex
// digits, and data running over several lines.
INSTANTIATE_TEST_SUITE_P(
    ExportFile, ExportFileEncodings,
    testing::Values(
        EncodedValue{"unicode string with escapes", Encoding::Utf16WithMark, kV5,
                     "\"V\"=\"Caf\xC3\xA9 \\\"q\\\" C:\\\\x \xE2\x82\xAC\"", "V",
                     Value::string("Caf\xC3\xA9 \"q\" C:\\x \xE2\x82\xAC")},
        EncodedValue{"unicode default value", Encoding::Utf16WithMark, kV5, "@=\"Standard Font\"", "",
                     Value::string("Standard Font")},
        EncodedValue{"unicode expandable string", Encoding::Utf16WithMark, kV5,
                     "\"V\"=hex(2):25,00,41,00,25,00,e9,00,00,00", "V",
                     Value::string("%A%\xC3\xA9", true, ValueType::ExpandString)},
        EncodedValue{"unicode multi-string", Encoding::Utf16WithMark, kV5, "\"V\"=hex(7):61,00,00,00,62,00,00,00,00,00",
                     "V", Value{ValueType::MultiString, bytesOf("a\0b\0\0"sv)}},
        EncodedValue{"unicode binary over continued lines", Encoding::Utf16WithMark, kV5,
                     "\"V\"=hex:01,02,\\\r\n  03,ff,\\\r\n  10", "V", Value{ValueType::Binary, {1, 2, 3, 0xFF, 0x10}}},
        EncodedValue{"unicode empty binary", Encoding::Utf16WithMark, kV5, "\"V\"=hex:", "V",
                     Value{ValueType::Binary, {}}},
        EncodedValue{"unicode double word", Encoding::Utf16WithMark, kV5, "\"V\"=dword:0000001f", "V",
                     Value::dword(31)},
        EncodedValue{"unicode short double word", Encoding::Utf16WithMark, kV5, "\"V\"=dword:ff", "V",
                     Value::dword(255)},
        EncodedValue{"unicode quad word", Encoding::Utf16WithMark, kV5, "\"V\"=hex(b):01,00,00,00,00,00,00,80", "V",
                     Value{ValueType::QWord, {1, 0, 0, 0, 0, 0, 0, 0x80}}},
        EncodedValue{"unicode value of no type", Encoding::Utf16WithMark, kV5, "\"V\"=hex(0):", "V",
                     Value{ValueType::None, {}}},
        EncodedValue{"regedit4 string in utf8", Encoding::Utf8, kV4, "\"V\"=\"caf\xC3\xA9\"", "V",
                     Value::string("caf\xC3\xA9")},
        EncodedValue{"regedit4 string in windows 1252", Encoding::Windows1252, kV4,
                     "\"V\"=\"caf\xC3\xA9 \xE2\x82\xAC\"", "V", Value::string("caf\xC3\xA9 \xE2\x82\xAC")},
        EncodedValue{"regedit4 expandable string as ansi bytes", Encoding::Utf8, kV4, "\"V\"=hex(2):25,41,25,00", "V",
                     Value::string("%A%", true, ValueType::ExpandString)},
        EncodedValue{"regedit4 multi-string in windows 1252", Encoding::Utf8, kV4, "\"V\"=hex(7):e9,00,80,00,00", "V",
                     Value{ValueType::MultiString, bytesOf("\xC3\xA9\0\xE2\x82\xAC\0\0"sv)}},
        EncodedValue{"regedit4 double word", Encoding::Windows1252, kV4, "\"V\"=dword:80000000", "V",
                     Value::dword(0x80000000u)},
        EncodedValue{"utf8 with mark string", Encoding::Utf8WithMark, kV5, "\"V\"=\"\xE2\x82\xAC\"", "V",
                     Value::string("\xE2\x82\xAC")},
        EncodedValue{"utf8 with mark expandable string stays utf16", Encoding::Utf8WithMark, kV5,
                     "\"V\"=hex(2):ac,20,00,00", "V", Value::string("\xE2\x82\xAC", true, ValueType::ExpandString)},
        EncodedValue{"utf8 without mark string", Encoding::Utf8, kV5, "\"V\"=\"caf\xC3\xA9\"", "V",
                     Value::string("caf\xC3\xA9")},
        EncodedValue{"utf8 without mark binary", Encoding::Utf8, kV5, "\"V\" = hex: 0a , b", "V",
                     Value{ValueType::Binary, {0x0A, 0x0B}}}),
    RowName{});

// ---- Values only the program writes (no terminating NUL, bytes that are not UTF-8, odd types)
// and awkward names: a saved hive gives them back exactly. ----

struct StoredValue {
    const char *name;
    // Put below "Software\" by the test, so it must not begin with a root or a backslash.
    std::string keyName;
    std::string valueName;
    // Given as type and raw bytes where the text helpers could not express it, such as a string
    // with a NUL inside.
    Value value;
};

void PrintTo(const StoredValue &row, std::ostream *os) { *os << row.name; }

class ExportFileStoredValues : public testing::TestWithParam<StoredValue> {};

// Here the tree is built in memory and not read from a file, so it can hold values that no
// ordinary export would show. The first listing is the truth and the reparsed one must equal it.
TEST_P(ExportFileStoredValues, ComeBackExactly) {
    Key hive;
    // create makes the missing parent keys as well and returns the last key of the path, on which
    // the value is set.
    hive.create("Software\\" + GetParam().keyName).setValue(GetParam().valueName, GetParam().value);
    const auto again = parseUser(writeExportFile(hive, "HKEY_CURRENT_USER"));
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_EQ(listing(*again), listing(hive));
}

// The rows are those where the plain written form would lose something: a quoted string implies a
// terminating NUL and valid text, dword: implies four bytes, and a quoted name cannot hold a raw
// line break. The multi-string is U+1F4C4, four bytes in UTF-8 and a surrogate pair in UTF-16. The
// key "-x" has its dash after the root's name, where it must not be taken for the deletion mark,
// which comes before the root.
INSTANTIATE_TEST_SUITE_P(
    ExportFile, ExportFileStoredValues,
    testing::Values(
        StoredValue{"unterminated string", "T", "V", Value::string("abc", false)},
        StoredValue{"empty unterminated string", "T", "V", Value{ValueType::String, {}}},
        StoredValue{"empty string", "T", "V", Value::string("")},
        StoredValue{"string with line breaks", "T", "V", Value::string("a\r\nb\n")},
        StoredValue{"string with a NUL inside", "T", "V", Value{ValueType::String, bytesOf("a\0b\0"sv)}},
        StoredValue{"string that is not utf8", "T", "V", Value{ValueType::String, {'x', 0xE9, 0x80, 0}}},
        StoredValue{"expandable string that is not utf8", "T", "V", Value{ValueType::ExpandString, {0xFF, 0xC3}}},
        StoredValue{"multi-string beyond the basic plane", "T", "V",
                    Value{ValueType::MultiString, bytesOf("\xF0\x9F\x93\x84\0\0"sv)}},
        StoredValue{"double word of the wrong size", "T", "V", Value{ValueType::DWord, {1, 2}}},
        StoredValue{"type the registry does not name", "T", "V", Value{static_cast<ValueType>(0x20), {9}}},
        StoredValue{"binary of many lines", "T", "V", Value{ValueType::Binary, std::vector<std::uint8_t>(1000, 0xAB)}},
        StoredValue{"name with quotes and backslashes", "T", "say \"C:\\\"", Value::dword(1)},
        StoredValue{"name with a line break", "T", "two\nlines", Value::dword(1)},
        StoredValue{"name that is not utf8", "T", "caf\xE9", Value::dword(1)},
        StoredValue{"long name before hex data", "T", std::string(100, 'n'), Value{ValueType::Binary, {1, 2, 3}}},
        StoredValue{"key with a bracket", "a]b", "V", Value::dword(1)},
        StoredValue{"key that looks like a deletion", "-x", "V", Value::dword(1)}),
    RowName{});

// ---- A hive we wrote knows whether it is whole: cut short anywhere after its opening note,
// even exactly at the end of a line, it is refused; files of other writers, without the note,
// are read as they are. ----

TEST(ExportFile, HiveCutShortAnywhereIsRefused) {
    // The keys are chosen so that cuts fall in different kinds of line: a quoted string, hex data
    // long enough to be continued (40 bytes), a default value, and a key without values.
    Key hive;
    hive.create("Software\\A").setValue("One", Value::string("1"));
    hive.create("Software\\A").setValue("Bin", Value{ValueType::Binary, std::vector<std::uint8_t>(40, 0x5A)});
    hive.create("Software\\B").setValue("", Value::dword(2));
    hive.create("Software\\C");
    const std::vector<std::uint8_t> whole = writeExportFile(hive, "HKEY_CURRENT_USER");
    const std::string endLine = "; End of hive\r\n";
    // The closing line is 15 characters with its line break, so 30 bytes in UTF-16.
    const std::size_t endLineBytes = 2 * endLine.size();
    // Two bytes a character; the first three characters of the note are where a cut can be told.
    const std::size_t noteStart = 2 + 2 * std::string("Windows Registry Editor Version 5.00\r\n").size();

    std::size_t cutAtLineEnd = 0;
    // Tries each byte length, odd ones that split a character included. The first is 84: 2 for the
    // mark, 76 for the 38 characters of the header line, 6 for three characters of the note. The
    // bound is the whole size less 30 plus 26, that is less 4, and is not itself tried: a file
    // lacking only its last line break counts as whole. The longest cut therefore splits the final
    // "e" of the closing line.
    for (std::size_t size = noteStart + 6; size < whole.size() - endLineBytes + 2 * std::string("; End of hive").size();
         ++size) {
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        const auto parsed = parseUser(cut);
        EXPECT_FALSE(parsed) << "cut to " << size << " of " << whole.size() << " bytes";
        // In UTF-16 with the low byte first, a line break is 0D 00 0A 00, so its two characters
        // sit four and two bytes from the end. At an odd size these positions hold high bytes,
        // which are zero in this ASCII text, and the test is false.
        const bool atLineEnd = size >= 4 && cut[size - 4] == '\r' && cut[size - 2] == '\n';
        if (!parsed && atLineEnd) {
            // Only cuts at the end of a line have their message checked, because a line broken in
            // the middle can fail for a reason of its own before the end of the file is looked at.
            ++cutAtLineEnd;
            // After a continued line of hex data the cut shows there first.
            const std::string &message = parsed.error().message;
            // Compared by its ending, as the line number in front changes with the cut.
            EXPECT_TRUE(message.ends_with("the file ends without its last line \"; End of hive\": it was cut short") ||
                        message.ends_with("hex data continued past the end of the file"))
                << message;
        }
    }
    // Shows that the message check above really ran: if the line ends were never recognised, the
    // loop would pass without testing any message.
    EXPECT_GT(cutAtLineEnd, 5u);

    // The last line break is two characters, 4 bytes, so the smaller size is the first length the
    // loop above left out.
    for (const std::size_t size : {whole.size() - 4, whole.size()}) { // with or without the last line break
        const auto parsed =
            parseUser(std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)));
        ASSERT_TRUE(parsed) << parsed.error().message;
        EXPECT_EQ(listing(*parsed), listing(hive));
    }
}

TEST(ExportFile, FilesWithoutTheNoteNeedNoEndLine) {
    // The second line is a comment, as the writer's note is, but with other words. It must not
    // make the reader ask for the closing line.
    const auto parsed = parseUser(bytesOf("Windows Registry Editor Version 5.00\r\n; a comment of our own\r\n\r\n"
                                          "[HKEY_CURRENT_USER\\Software\\K]\r\n\"V\"=\"1\"\r\n"));
    ASSERT_TRUE(parsed) << parsed.error().message;
    // "Software" is listed though the file has no section for it: naming a subkey creates its
    // parents. A listed value reads path, name, type number and data, here type 1, a string, with
    // its terminating NUL shown as \0.
    EXPECT_EQ(listing(*parsed), (std::vector<std::string>{"Software", "Software\\K", "Software\\K | V | 1: \"1\\0\""}));
}

// ---- What we write is what registry editors write ----

TEST(ExportFile, WritesAsRegistryEditorsDo) {
    // Compares the written bytes with a fixed text, so that a change of layout is noticed even
    // when our own reader would still accept it.
    Key hive;
    Key &probe = hive.create("Software\\Probe");
    probe.setValue("", Value::string("d\u00e9f"));
    probe.setValue("Text", Value::string("a \"q\" \\b")); // stored order, not sorted
    // 27 bytes, enough to need a second line. In the expected text `"Bin"=hex:` takes 10
    // characters and 23 bytes take 3 each, which makes 79, and the backslash fills the line to 80.
    // The other four bytes go to the next line after two spaces.
    probe.setValue("Bin", Value{ValueType::Binary,
                                {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d,
                                 0x0e, 0x0f, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1a}});
    probe.setValue("Exp", Value::string("%S%", true, ValueType::ExpandString));
    probe.setValue("Multi", Value{ValueType::MultiString, bytesOf("one\0two\0\0"sv)});
    probe.setValue("Num", Value::dword(31));
    probe.setValue("Q", Value{ValueType::QWord, {5, 0, 0, 0, 0, 0, 0, 0}});
    // Created in the opposite order to the one expected below: subkeys are written sorted by name,
    // "Next" before "sub", while values keep the order in which they were set.
    hive.create("Software\\Probe\\sub");
    hive.create("Software\\Probe\\Next");

    // Keys without values get a section too, as "Software" and "sub" do, or they would be lost at
    // the next reading. Text types other than a plain string are written as UTF-16 hex: "%S%"
    // becomes 25,00,53,00,25,00 and then 00,00 for its NUL.
    const std::string expected =
        "Windows Registry Editor Version 5.00\r\n"
        "; Quillmark hive: whole when its last line is \"; End of hive\"\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software]\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Probe]\r\n"
        "@=\"d\u00e9f\"\r\n"
        "\"Text\"=\"a \\\"q\\\" \\\\b\"\r\n"
        "\"Bin\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\\\r\n"
        "  17,18,19,1a\r\n"
        "\"Exp\"=hex(2):25,00,53,00,25,00,00,00\r\n"
        "\"Multi\"=hex(7):6f,00,6e,00,65,00,00,00,74,00,77,00,6f,00,00,00,00,00\r\n"
        "\"Num\"=dword:0000001f\r\n"
        "\"Q\"=hex(b):05,00,00,00,00,00,00,00\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Probe\\Next]\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Probe\\sub]\r\n"
        "\r\n"
        "; End of hive\r\n";
    // Compared as bytes, so the mark at the start and both characters of each line break count as
    // well.
    EXPECT_EQ(writeExportFile(hive, "HKEY_CURRENT_USER"), encode(expected, Encoding::Utf16WithMark));
}

// ---- Deletions, other roots, comments ----

struct Edit {
    const char *name;
    // Its lines end in a bare line feed while the header line ends in a carriage return and line
    // feed, so each row also shows that one file may mix the two.
    const char *body; // after the header line
    // The complete listing of the tree, so a key or value left over fails the row just as a
    // missing one does.
    std::vector<std::string> expected;
};

void PrintTo(const Edit &row, std::ostream *os) { *os << row.name; }

class ExportFileEdits : public testing::TestWithParam<Edit> {};

TEST_P(ExportFileEdits, GiveTheHive) {
    const auto hive = parseUser(bytesOf("Windows Registry Editor Version 5.00\r\n"s + GetParam().body));
    ASSERT_TRUE(hive) << hive.error().message;
    EXPECT_EQ(listing(*hive), GetParam().expected);
}

// Names of keys, values and the root are matched without regard to case, and the first spelling
// stays: "a"="2" changes the value listed as "A". Lines are applied in order, so a deletion
// removes what earlier lines made. Values under a deleted key's section are dropped and do not
// bring the key back, and deleting a missing key leaves no parent keys behind. In "C:\temp" the \t
// is no known escape, so both characters are kept.
INSTANTIATE_TEST_SUITE_P(
    ExportFile, ExportFileEdits,
    testing::Values(
        Edit{"value deleted",
             "[HKEY_CURRENT_USER\\K]\n\"A\"=\"1\"\n\"B\"=\"2\"\n\"a\"=-\n@=\"d\"\n@=-\n",
             {"K", "K | B | 1: \"2\\0\""}},
        Edit{
            "key deleted with its subkeys",
            "[HKEY_CURRENT_USER\\K\\A\\Deep]\n[HKEY_CURRENT_USER\\K\\B]\n[-HKEY_CURRENT_USER\\k\\a]\n\"Ignored\"=\"1\"\n",
            {"K", "K\\B"}},
        Edit{"deleting a missing key is no error", "[-HKEY_CURRENT_USER\\Missing\\Key]\n", {}},
        Edit{"the root in another spelling",
             "[hkey_current_user\\U]\n\"V\"=dword:1\n",
             {"U", "U | V | 4: 01 00 00 00 "}},
        Edit{"root section holds root values", "[HKEY_CURRENT_USER]\n\"R\"=\"r\"\n", {" | R | 1: \"r\\0\""}},
        Edit{"sections of one key in two spellings merge",
             "[HKEY_CURRENT_USER\\Key]\n\"A\"=\"1\"\n[HKEY_CURRENT_USER\\KEY]\n\"a\"=\"2\"\n",
             {"Key", "Key | A | 1: \"2\\0\""}},
        Edit{"comments blank lines and indentation",
             "\n; comment\n  [HKEY_CURRENT_USER\\K]  \n\n  ; another\n  \"V\"=\"1\"\n",
             {"K", "K | V | 1: \"1\\0\""}},
        Edit{"unknown escape keeps its backslash",
             "[HKEY_CURRENT_USER\\K]\n\"V\"=\"C:\\temp\"\n",
             {"K", "K | V | 1: \"C:\\temp\\0\""}}),
    RowName{});

// ---- Malformed files: one defect per row, the line named ----

enum class Format { Export, Wine };

// One file with a single defect and the refusal it must cause.
struct Defect {
    const char *name;
    // Chooses the parser; the two formats have different headers, but share much of the wording of
    // their messages.
    Format format;
    std::string text;
    // The whole message with its line number, counted from 1 and including the header, blank and
    // comment lines.
    const char *message;
};

void PrintTo(const Defect &row, std::ostream *os) { *os << row.name; }

class MalformedRegistryFiles : public testing::TestWithParam<Defect> {};

TEST_P(MalformedRegistryFiles, AreRefusedNamingTheLine) {
    const auto bytes = bytesOf(GetParam().text);
    // Wine's parser takes no root name, as such a file says in its own comment line what its keys
    // are relative to.
    const auto parsed = GetParam().format == Format::Export ? parseUser(bytes) : parseWineRegistryFile(bytes);
    ASSERT_FALSE(parsed);
    // Exact equality, so rewording a message in the parser means changing the rows here.
    EXPECT_EQ(parsed.error().message, GetParam().message);
}

const std::string kExport = "Windows Registry Editor Version 5.00\r\n\r\n";
const std::string kSection = kExport + "[HKEY_CURRENT_USER\\Software\\K]\r\n";
const std::string kWine = "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n#arch=win64\n\n";
const std::string kWineSection = kWine + "[Software\\\\Classes\\\\K] 1797593306\n#time=1dd8ee2e642bcce\n";

INSTANTIATE_TEST_SUITE_P(
    RegistryFiles, MalformedRegistryFiles,
    testing::Values(
        Defect{
            "empty file", Format::Export, "",
            "line 1: not a registry export file (no \"Windows Registry Editor Version 5.00\" or \"REGEDIT4\" header)"},
        Defect{
            "wrong header", Format::Export, "Windows Registry Editor Version 6.00\r\n",
            "line 1: not a registry export file (no \"Windows Registry Editor Version 5.00\" or \"REGEDIT4\" header)"},
        Defect{"value before any section", Format::Export, kExport + "\"V\"=\"1\"\r\n",
               "line 3: value line outside a key section"},
        Defect{"section without closing bracket", Format::Export, kExport + "[HKEY_CURRENT_USER\\Software\r\n",
               "line 3: key section without a closing bracket"},
        Defect{"text after a section", Format::Export, kExport + "[HKEY_CURRENT_USER\\K] x\r\n",
               "line 3: text after the key section"},
        Defect{"section without a name", Format::Export, kExport + "[\\]\r\n",
               "line 3: key section without a key name"},
        // Read in part, its other keys would be gone at the next save.
        Defect{"a key of another root", Format::Export, kSection + "[HKEY_LOCAL_MACHINE\\Software\\M]\r\n",
               "line 4: a key of HKEY_LOCAL_MACHINE in the file of HKEY_CURRENT_USER"},
        Defect{"name not followed by an equals sign", Format::Export, kSection + "\"V=\"1\"\r\n",
               "line 4: value name without \"=\""},
        Defect{"name quote never closed", Format::Export, kSection + "\"V\r\n",
               "line 4: value name without a closing quote"},
        Defect{"string without closing quote", Format::Export, kSection + "\"V\"=\"abc\r\n",
               "line 4: string without a closing quote"},
        Defect{"text after a string", Format::Export, kSection + "\"V\"=\"a\" b\r\n", "line 4: text after the string"},
        Defect{"double word of nine digits", Format::Export, kSection + "\"V\"=dword:123456789\r\n",
               "line 4: bad double word \"dword:123456789\""},
        Defect{"bad hex byte on a continued line", Format::Export, kSection + "\"V\"=hex:01,02,\\\r\n  03,0g\r\n",
               "line 5: bad hex byte \"0g\""},
        Defect{"hex byte of three digits", Format::Export, kSection + "\"V\"=hex:100\r\n",
               "line 4: bad hex byte \"100\""},
        Defect{"hex continued past the end", Format::Export, kSection + "\"V\"=hex:01,\\\r\n",
               "line 4: hex data continued past the end of the file"},
        Defect{"bad value type", Format::Export, kSection + "\"V\"=hex(zz):01\r\n",
               "line 4: bad value type in \"hex(zz):01\""},
        Defect{"unknown data form", Format::Export, kSection + "\"V\"=wide:1\r\n",
               "line 4: unrecognized value data \"wide:1\""},
        Defect{"stray line", Format::Export, kSection + "junk\r\n", "line 4: unrecognized line \"junk\""},
        Defect{"wine without header", Format::Wine, "REGEDIT4\n",
               "line 1: not a Wine registry file (no \"WINE REGISTRY Version 2\" header)"},
        Defect{"wine value before any section", Format::Wine, kWine + "@=\"x\"\n",
               "line 6: value line outside a key section"},
        Defect{"wine section without closing bracket", Format::Wine, kWine + "[Software\\\\Classes 1797593306\n",
               "line 6: key section without a closing bracket"},
        Defect{"wine bad string form", Format::Wine, kWineSection + "\"V\"=str(2)\"x\"\n",
               "line 8: bad string form \"str(2)\"x\"\""},
        Defect{"wine string without closing quote", Format::Wine, kWineSection + "@=\"C:\\\\x\\\"\n",
               "line 8: string without a closing quote"},
        Defect{"wine bad hex byte", Format::Wine, kWineSection + "\"V\"=hex(6):5c,00,\\\n  52,xx\n",
               "line 9: bad hex byte \"xx\""}),
    RowName{});

} // namespace
} // namespace qm::registry

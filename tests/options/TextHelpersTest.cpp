// The text tests and splitters: letter case ignored, first occurrence, what an empty part or an
// empty text gives, and which end of a text a part must sit at.

#include "common/TextHelpers.h"

#include "RowName.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// One text and part go to all three functions, so a row also shows where their answers part:
// ".rtf" is contained in "notes.rtf.bak" but neither starts nor ends it.
struct TestCase {
    const char *name;
    std::string text;
    std::string part;
    bool startsWith;
    bool endsWith;
    bool contains;
};

class TextTests : public ::testing::TestWithParam<TestCase> {};

TEST_P(TextTests, GiveTheirResult) {
    const TestCase &row = GetParam();
    EXPECT_EQ(qm::StartsWith(row.text, row.part), row.startsWith);
    EXPECT_EQ(qm::EndsWith(row.text, row.part), row.endsWith);
    EXPECT_EQ(qm::Contains(row.text, row.part), row.contains);
}

// In "ab xx ab" the part sits at both ends, so an end test that looked only at the first
// occurrence, at position 0, would wrongly answer false. "rtf" against ".rtf" covers a part longer
// than the text, where subtracting the lengths would go below zero.
INSTANTIATE_TEST_SUITE_P(
    TextHelpers, TextTests,
    ::testing::Values(TestCase{"line_beginning_with_the_words_in_other_case", "PUBLIC property Get Name",
                               "Public Property", true, false, true},
                      TestCase{"words_only_after_other_characters", "' Public Property Get", "Public Property", false,
                               false, true},
                      TestCase{"words_first_at_the_start_and_again_later", "ab xx ab", "AB", true, true, true},
                      TestCase{"file_name_ending_in_capitals", "C:\\Docs\\COVER.RTF", ".rtf", false, true, true},
                      TestCase{"ending_only_in_the_middle", "notes.rtf.bak", ".rtf", false, false, true},
                      TestCase{"text_shorter_than_the_part", "rtf", ".rtf", false, false, false},
                      TestCase{"text_equal_to_the_part_in_other_case", "Heading", "hEADING", true, true, true},
                      TestCase{"empty_part", "anything", "", true, true, true},
                      TestCase{"empty_text", "", "x", false, false, false},
                      TestCase{"part_absent", "Columns", "Rows", false, false, false},
                      TestCase{"case_of_a_non_letter_is_kept", "a_b", "A-B", false, false, false}),
    qm::tests::RowName{});

struct SplitCase {
    const char *name;
    std::string text;
    std::string separator;
    std::string before;
    std::string after;
};

class TextSplitters : public ::testing::TestWithParam<SplitCase> {};

// A missing separator gives two empty strings, not the whole text: "312" split at a tab yields ""
// and "". An empty half alone therefore doesn't prove the separator absent, since "%75" also has
// nothing before its separator.
TEST_P(TextSplitters, SplitAtTheFirstOccurrence) {
    const SplitCase &row = GetParam();
    EXPECT_EQ(qm::TextBefore(row.text, row.separator), row.before);
    EXPECT_EQ(qm::TextAfter(row.text, row.separator), row.after);
}

INSTANTIATE_TEST_SUITE_P(TextHelpers, TextSplitters,
                         ::testing::Values(SplitCase{"node_tag", "3\t12", "\t", "3", "12"},
                                           SplitCase{"tag_without_a_tab", "312", "\t", "", ""},
                                           SplitCase{"zoom_entry", "75%", "%", "75", ""},
                                           SplitCase{"text_beginning_with_the_separator", "%75", "%", "", "75"},
                                           SplitCase{"separator_occurring_twice", "a\tb\tc", "\t", "a", "b\tc"},
                                           SplitCase{"separator_in_other_case", "KindXcount", "x", "Kind", "count"},
                                           SplitCase{"separator_of_several_characters", "left::right", "::", "left",
                                                     "right"},
                                           SplitCase{"empty_text", "", "%", "", ""},
                                           SplitCase{"empty_separator_found_at_the_start", "abc", "", "", "abc"}),
                         qm::tests::RowName{});

// Positions count characters, not bytes: a split never cuts a character in two, and letters
// outside ASCII fold by the locale's rules.
class UnicodeLocale : public ::testing::Test {
protected:
    // A null locale only asks for the current name. It is stored before the switch because
    // TearDown runs even when the test is skipped here, and then needs a name to restore.
    void SetUp() override {
        const char *current = std::setlocale(LC_CTYPE, nullptr);
        previous_ = current ? current : "C";
        if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
    }
    // The locale belongs to the whole process, so leaving it changed would alter the folding seen
    // by later tests.
    void TearDown() override { std::setlocale(LC_CTYPE, previous_.c_str()); }

private:
    // A copy, not the pointer from setlocale, whose text a later setlocale call may overwrite.
    std::string previous_;
};

// The literals are cut in pieces because a hex escape swallows every hex digit after it: "\xBC"
// followed directly by "b" would be read as one longer escape.
TEST_F(UnicodeLocale, NonAsciiLettersFoldAndSplitWhole) {
    EXPECT_TRUE(qm::StartsWith("\xC3\x84rger \xC3\xBC"
                               "ber",
                               "\xC3\xA4RGER")); // Ärger über / äRGER
    EXPECT_TRUE(qm::EndsWith("Stra\xC3\x9F"
                             "E",
                             "\xC3\x9F"
                             "e"));
    // The text is five bytes, C3 A9 74 C3 A9. Splitting at the folded "T" leaves the two whole
    // bytes of the accented letter on either side.
    EXPECT_EQ(qm::TextBefore("\xC3\xA9t\xC3\xA9", "T"), "\xC3\xA9");
    EXPECT_EQ(qm::TextAfter("\xC3\xA9t\xC3\xA9", "T"), "\xC3\xA9");
}

TEST(TextHelpers, BytesThatDoNotDecodeMatchOnlyThemselves) {
    const std::string text = "a\xFF"
                             "b";
    EXPECT_TRUE(qm::Contains(text, "\xFF"));
    // FE and FF are both invalid in UTF-8. If undecodable bytes were all turned into one
    // replacement character, this search would find a match.
    EXPECT_FALSE(qm::Contains(text, "\xFE"));
    EXPECT_EQ(qm::TextAfter(text, "\xFF"), "b");
    // A lead byte without its continuation is one undecoded byte, not the start of a character.
    EXPECT_EQ(qm::TextBefore("x\xC3y", "Y"), "x\xC3");
}

} // namespace

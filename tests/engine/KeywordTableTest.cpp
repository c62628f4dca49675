// The keyword table: the compiled-in string table against data/keywords/keywords.txt,
// loading, and the case-insensitive lookup with its edge cases.

#include "ReportLog.h"
#include "common/ProcedureTrace.h"
#include "engine/CodeTokenizer.h"
#include "engine/KeywordTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace qm::engine;

using Reports = qm::testing::ReportLog;


// Adjacent string literals are joined when compiled, so the path is rooted at QM_SOURCE_DIR and
// the tests find the file from whatever directory they are started in.
const std::string KeywordFile = QM_SOURCE_DIR "/data/keywords/keywords.txt";

// Binary mode keeps a carriage return at the end of its line, so that the search for "\r" in the
// first test can see one. A newline after the last word adds no empty element, because getline
// then reads nothing more. A file that does not open gives an empty vector, which the count of
// 2371 rejects.
std::vector<std::string> dataFileLines() {
    std::ifstream in(KeywordFile, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Only the 26 ASCII letters change, whatever the locale; digits, "$", "#", "_" and bytes above 127
// pass through.
std::string lower(std::string text) {
    for (char &c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}
std::string upper(std::string text) {
    for (char &c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// LoadKeywords fills a table that lives outside this class, so SetUp loads it anew before each
// TEST_F. The log is a member and therefore exists before SetUp runs.
class KeywordTable : public ::testing::Test {
protected:
    void SetUp() override { LoadKeywords(); }
    Reports log;
};

// The order is that of the lower-case texts, byte by byte. Lower case matters for "_hread": "_"
// sorts before "a" but after "A", so it can stand ahead of "AddPrintProcessor" only this way.
TEST(KeywordDataFile, HoldsTheTwoThousandThreeHundredSeventyOneTextsInAlphabeticalOrder) {
    const std::vector<std::string> lines = dataFileLines();
    ASSERT_EQ(lines.size(), 2371U);
    std::set<std::string> distinct;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ASSERT_FALSE(lines[i].empty()) << "line " << i + 1;
        EXPECT_EQ(lines[i].find_first_of(" \t\r"), std::string::npos) << "line " << i + 1;
        distinct.insert(lower(lines[i]));
        if (i > 0) {
            // Equal neighbours are allowed, since a word may stand in the file more than once, as
            // "Beep" does at 94 and 95.
            EXPECT_LE(lower(lines[i - 1]), lower(lines[i])) << "line " << i + 1;
        }
    }
    // 2371 lines less 57 that repeat an earlier line, capitals aside, leave 2314 words.
    EXPECT_EQ(distinct.size(), 2314U);
    EXPECT_EQ(lines.size() - distinct.size(), 57U);
}

TEST(KeywordStringTable, IsTheDataFileInItsOrder) {
    const std::vector<std::string> lines = dataFileLines();
    ASSERT_EQ(KeywordStringCount(), lines.size());
    // String numbers start at 1, so lines[0] is string 1. The loop stops at the first difference,
    // because one line added or lost would shift all that follow.
    for (std::size_t i = 0; i < lines.size(); ++i)
        ASSERT_EQ(KeywordString(static_cast<std::int32_t>(i + 1)).value_or("<none>"), lines[i]) << "string " << i + 1;
}

// The repeated "Beep" and "CVErr" keep both their numbers here: repeats are merged among the keys,
// not in the string table.
TEST(KeywordStringTable, SampleEntriesByNumber) {
    struct Entry {
        std::int32_t number;
        const char *text;
    };
    // Numbers and texts as the document's table gives them.
    for (const Entry &entry : {Entry{1, "#const"},
                               Entry{3, "#End"},
                               Entry{5, "#if"},
                               Entry{6, "_hread"},
                               Entry{50, "AddPrintProcessor"},
                               Entry{83, "As"},
                               Entry{94, "Beep"},
                               Entry{95, "Beep"},
                               Entry{116, "ByVal"},
                               Entry{178, "Chr"},
                               Entry{179, "Chr$"},
                               Entry{359, "CVErr"},
                               Entry{360, "CVErr"},
                               Entry{1000, "GetSystemInfo"},
                               Entry{1500, "NetReplImportDirLock"},
                               Entry{2000, "SetSecurityDescriptorOwner"},
                               Entry{2301, "Variant"},
                               Entry{2351, "WriteFile"},
                               Entry{2365, "wsprintf"},
                               Entry{2371, "ZeroMemoryVlm"}})
        EXPECT_EQ(KeywordString(entry.number).value_or("<none>"), entry.text) << "string " << entry.number;
}

TEST(KeywordStringTable, HasNoStringOutsideOneToTwoThousandThreeHundredSeventyOne) {
    EXPECT_FALSE(KeywordString(0));
    EXPECT_FALSE(KeywordString(-1));
    EXPECT_FALSE(KeywordString(2372));
    EXPECT_FALSE(KeywordString(99999));
}

// The first count takes in repeated entries and the second does not. Repeats are expected, so
// loading them must report nothing.
TEST_F(KeywordTable, LoadsEveryEntryAndKeepsEachWordOnce) {
    EXPECT_EQ(KeywordEntriesLoaded(), 2371U);
    EXPECT_EQ(KeywordKeyCount(), 2314U);
    EXPECT_TRUE(log.reports.empty());
}

// SetUp has loaded once already. Counts that ran on from the first load would show 4742 entries
// here.
TEST_F(KeywordTable, LoadingAgainBuildsTheSameTable) {
    LoadKeywords();
    EXPECT_EQ(KeywordEntriesLoaded(), 2371U);
    EXPECT_EQ(KeywordKeyCount(), 2314U);
    EXPECT_TRUE(IsKeyword("ByVal"));
}

TEST_F(KeywordTable, EveryTextIsAKeyInAnyCapitals) {
    for (const std::string &text : dataFileLines()) {
        EXPECT_TRUE(IsKeyword(text)) << text;
        EXPECT_TRUE(IsKeyword(lower(text))) << text;
        EXPECT_TRUE(IsKeyword(upper(text))) << text;
    }
}

TEST_F(KeywordTable, CapitalsDoNotMatter) {
    for (const char *word :
         {"AS", "as", "As", "aS", "BYVAL", "byval", "ByVal", "beep", "BEEP", "cverr", "ZEROMEMORYVLM"})
        EXPECT_TRUE(IsKeyword(word)) << word;
}

TEST_F(KeywordTable, WordsOutsideTheTableAreNotKeywords) {
    for (const char *word : {"Method", "Event", "Constant", "Enum", "Optional", "ParamArray", "HRESULT", "Rem", "To",
                             "Recordset", "Caption", "Colors", "Red", "A", "x", "_", "$", "#", ""})
        EXPECT_FALSE(IsKeyword(word)) << word;
}

// The lookup compares the whole word as given, so a caller must hand over the bare token: "As" is
// a key, "As " is not.
TEST_F(KeywordTable, NoTrimmingAndNoOtherChange) {
    for (const char *word : {" As", "As ", "\tAs", "As\r", "ByVal,", "(ByVal", "As.", "Asc ", "Beeps"})
        EXPECT_FALSE(IsKeyword(word)) << '"' << word << '"';
}

TEST_F(KeywordTable, AWordLongerThanEveryKeyIsNoKey) {
    EXPECT_FALSE(IsKeyword(std::string(100000, 'a')));
    // This is one 40-letter key written twice. A lookup that cut the word to the longest key's
    // length would find the key and wrongly answer true.
    EXPECT_FALSE(IsKeyword("AccessCheckByTypeResultListAndAuditAlarmAccessCheckByTypeResultListAndAuditAlarm"));
    EXPECT_TRUE(IsKeyword("ACCESSCHECKBYTYPERESULTLISTANDAUDITALARM"));
}

TEST_F(KeywordTable, ADottedWordIsOneWordAndNotAKey) {
    EXPECT_FALSE(IsKeyword("obj.Method"));
    EXPECT_FALSE(IsKeyword("Err.Raise"));
    EXPECT_FALSE(IsKeyword("frmMain.Show"));
    EXPECT_FALSE(IsKeyword("Debug.Print"));
    EXPECT_TRUE(IsKeyword("Print"));
}

TEST_F(KeywordTable, ATrailingDollarMatchesOnlyWhereTheTableHoldsIt) {
    // "Chr" and "Chr$" are separate entries, 178 and 179; the lookup neither strips nor adds the
    // "$".
    for (const char *word : {"Chr$", "Left$", "Mid$", "Format$", "Trim$", "UCase$", "ucase$", "CHR$"})
        EXPECT_TRUE(IsKeyword(word)) << word;
    for (const char *word : {"Chr", "Left", "Mid", "Format", "Trim", "UCase"}) EXPECT_TRUE(IsKeyword(word)) << word;
    // The table holds these without "$" only.
    for (const char *word : {"Asc$", "Date$", "Dir$", "Input$", "Time$", "Beep$", "As$"})
        EXPECT_FALSE(IsKeyword(word)) << word;
}

TEST_F(KeywordTable, DirectiveEntriesAreKeysButNeverMatchAToken) {
    for (const char *word : {"#If", "#if", "#IF", "#Const", "#Else", "#End", "#EndIf"})
        EXPECT_TRUE(IsKeyword(word)) << word;
    // The tokenizer writes "#" as a token of its own.
    for (const std::string &line :
         {std::string("#If Win32 Then"), std::string("#Const DEBUG = 1"), std::string("#End If")}) {
        const std::vector<std::string> tokens = ParseVBString(line);
        ASSERT_GE(tokens.size(), 2U);
        EXPECT_EQ(tokens[0], "#");
        // A lone "#" passes for its length of one. Only a joined token such as "#If" would fail,
        // and that is what could match a directive entry.
        for (const std::string &token : tokens) EXPECT_FALSE(token.size() > 1 && token.front() == '#') << token;
        EXPECT_FALSE(IsKeyword(tokens[0]));
    }
}

TEST_F(KeywordTable, AccentedLettersAreOtherCharacters) {
    EXPECT_FALSE(IsKeyword("\xC3\x81s")); // "Ás"
    // The literal is split because a hexadecimal escape takes in every hex digit that follows:
    // unsplit, the "e" of "ep" would become part of it.
    EXPECT_FALSE(IsKeyword("B\xC3\xA9"
                           "ep"));
}

// A plain TEST, since the KeywordTable fixture would load the table in SetUp.
TEST(KeywordTableUnloaded, AnswersFalse) {
    // Run in a fresh process of its own, where no test has loaded the table.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child can hand back little but its exit code, so both checks are folded into it: 0 when
    // the table is empty and no word matched, otherwise 1.
    EXPECT_EXIT(
        {
            const bool empty = KeywordKeyCount() == 0;
            const bool anyKeyword = IsKeyword("As") || IsKeyword("ByVal") || IsKeyword("");
            std::_Exit(empty && !anyKeyword ? 0 : 1); // no static destructors: the application is still up
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace

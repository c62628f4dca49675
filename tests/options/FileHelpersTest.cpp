// The file helpers: which paths count as existing files, and how environment variables in a text
// are expanded, a cycle of variables included.

#include "common/FileHelpers.h"

#include "ReportLog.h"
#include "RowName.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Blanks and an apostrophe in a name must do no harm, while a folder, an empty path and a command
// line with an argument after the program all count as no file.
TEST(FileExists, OnlyForFilesThatOpenForReading) {
    const fs::path folder = fs::path(::testing::TempDir()) / "quillmark-file-exists";
    fs::create_directories(folder);
    const fs::path file = folder / "it's here.txt";
    std::ofstream(file) << "text";
    EXPECT_TRUE(qm::FileExists(file.string()));
    EXPECT_FALSE(qm::FileExists(folder.string()));
    EXPECT_FALSE(qm::FileExists((folder / "missing.txt").string()));
    EXPECT_FALSE(qm::FileExists(""));
    EXPECT_FALSE(qm::FileExists("C:\\Program Files\\App\\app.exe /automation"));
    fs::remove_all(folder);
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
struct Expansion {
    const char *name;
    std::string text;
    std::string expected;
};

class EnvironmentVariables : public ::testing::TestWithParam<Expansion> {
protected:
    // The environment belongs to the whole process, so it is set again for each row. QM_UNDEFINED
    // is removed explicitly in case the calling shell defines it.
    void SetUp() override {
        setenv("QM_FOLDER", "/tmp/cover", 1);
        setenv("QM_USER", "Ada", 1);
        setenv("QM_NESTED", "%QM_USER%'s", 1);
        unsetenv("QM_UNDEFINED");
    }
};

// The text is expanded in place, and neither an undefined variable nor a stray percent sign may
// produce a report.
TEST_P(EnvironmentVariables, AreExpanded) {
    std::string text = GetParam().text;
    qm::testing::ReportLog reports;
    qm::ReplaceEnvironmentVariables(text);
    EXPECT_EQ(text, GetParam().expected);
    EXPECT_TRUE(reports.reports.empty());
}

// The rows with percentages fix how signs are paired. In "100% by %QM_USER%" the first sign must
// not pair with the second, or " by " would be taken for a name and removed; it is kept as text
// and the second sign opens the variable. A name also cannot run across a line break.
INSTANTIATE_TEST_SUITE_P(
    Texts, EnvironmentVariables,
    ::testing::Values(Expansion{"folder_at_the_start", "%QM_FOLDER%/sheet.rtf", "/tmp/cover/sheet.rtf"},
                      Expansion{"every_occurrence", "%QM_USER% and %QM_USER%", "Ada and Ada"},
                      Expansion{"value_naming_another", "by %QM_NESTED% hand", "by Ada's hand"},
                      Expansion{"undefined_removed", "a%QM_UNDEFINED%b", "ab"},
                      Expansion{"single_percent_kept", "100% sure", "100% sure"},
                      Expansion{"doubled_percent_kept", "50%% of %QM_USER%", "50%% of Ada"},
                      Expansion{"lone_percent_keeps_the_next_lines", "Discount 100% sure\r\nSecond %% line",
                                "Discount 100% sure\r\nSecond %% line"},
                      Expansion{"no_name_across_a_line_break", "%QM_USER\n%", "%QM_USER\n%"},
                      Expansion{"percentages_on_one_line_kept", "from 10% to 20% off", "from 10% to 20% off"},
                      Expansion{"percentage_before_a_variable", "100% by %QM_USER%", "100% by Ada"},
                      Expansion{"undefined_after_a_percentage", "5% a%QM_UNDEFINED%b", "5% ab"},
                      Expansion{"no_variables", "plain text", "plain text"}),
    [](const auto &row) { return std::string(row.param.name); });

// Values are expanded again after insertion, so each round puts one more x in front of the same
// variable: "x%QM_LOOP%", then "xx%QM_LOOP%". The function must give up by itself, report once and
// keep the expansions made so far.
TEST(EnvironmentVariableCycle, StopsWithAReport) {
    setenv("QM_LOOP", "x%QM_LOOP%", 1);
    std::string text = "%QM_LOOP%";
    qm::testing::ReportLog reports;
    qm::ReplaceEnvironmentVariables(text);
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].procedure, "ReplaceEnvironmentVariables");
    EXPECT_EQ(text.substr(0, 3), "xxx");
    // Removed because the variable would otherwise stay set for later tests in the same process.
    unsetenv("QM_LOOP");
}

} // namespace

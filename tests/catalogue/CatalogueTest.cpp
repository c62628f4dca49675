// The catalogue tables over registrations as other programs leave them under
// HKEY_CLASSES_ROOT: one row per library version or control, row 0 empty.

#include "TempRegistry.h"
#include "catalogue/Catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using qm::registry::Root;
using qm::registry::Value;
using qm::ui::TextTable;

// A key under HKEY_CLASSES_ROOT and its default value (none: the key has no default value).
struct Entry {
    std::string path;
    std::optional<std::string> defaultValue;
};
using Rows = std::vector<std::vector<std::string>>;

// Entries are written in the order listed, which the cases use to register things out of key
// order. A failed ASSERT in put or putKey ends that helper alone, so the loop goes on to the next
// entry and the failure is still recorded.
void registerEntries(const qm::testing::TempRegistry &temp, const std::vector<Entry> &entries) {
    for (const Entry &entry : entries) {
        // An empty string is still a value here: "" goes through put and leaves an empty default
        // value, while nullopt goes to putKey and leaves none. The name "" stands for the key's
        // default value.
        if (entry.defaultValue) temp.put(Root::ClassesRoot, entry.path, "", Value::string(*entry.defaultValue));
        else temp.putKey(Root::ClassesRoot, entry.path);
    }
}

// Rows 1 and on; row 0 must be there and empty.
Rows rowsOf(const TextTable &table) {
    // EXPECT rather than ASSERT, so that a wrong row 0 is reported and the other rows are still
    // returned for comparison.
    for (std::size_t column = 0; column < table.Columns(); ++column) EXPECT_EQ(table.Cell(0, column), "");
    Rows rows;
    // LastRow() is the index of the last row, not a count, hence <=. A table with row 0 alone
    // gives no turns and an empty Rows, which is what the cases with nothing registered expect.
    for (std::size_t row = 1; row <= table.LastRow(); ++row) {
        std::vector<std::string> cells;
        for (std::size_t column = 0; column < table.Columns(); ++column) cells.push_back(table.Cell(row, column));
        rows.push_back(cells);
    }
    return rows;
}

// The two identifiers differ in their eighth digit alone, so LibA comes before LibB in key order.
// The case with both libraries depends on that.
const std::string LibA = "{0000000A-0000-0000-0000-000000000000}";
const std::string LibB = "{0000000B-0000-0000-0000-000000000000}";

// Shared by both suites: a type library row has four cells, a control row three.
struct CatalogueCase {
    const char *name;
    std::vector<Entry> entries;
    // Starts at the table's row 1, since rowsOf checks row 0 itself and leaves it out.
    Rows expected;
};

// Holds no state: the registry is made in the test body, so every case starts from an empty one.
class TypeLibrariesTest : public ::testing::TestWithParam<CatalogueCase> {};

TEST_P(TypeLibrariesTest, ListsEachRegisteredVersion) {
    // Must come before the entries and the call under test: it installs the program-wide registry
    // they work on, and puts the former one back when the test ends.
    qm::testing::TempRegistry temp;
    registerEntries(temp, GetParam().entries);
    const TextTable table = qm::ui::GetTypeLibraries();
    // Checked apart from the rows, because with nothing registered there is no row whose length
    // would show the width.
    EXPECT_EQ(table.Columns(), 4u);
    EXPECT_EQ(rowsOf(table), GetParam().expected);
}

// The paths run TypeLib, identifier, version, locale, platform. The version key's default value
// gives the name and the platform key's gives the file. Order of registration must not matter:
// win64 is written before win32 and the win32 file is still expected, and version 2.0 is written
// before 1.0 but listed after it. In the last case 409 sorts before FLAGS and HELPDIR, so the file
// comes from 409 and the one under HELPDIR is ignored.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, TypeLibrariesTest,
    ::testing::Values(
        CatalogueCase{"nothing_registered_gives_row_0_only", {}, {}},
        CatalogueCase{
            "library_with_file",
            {{"TypeLib\\" + LibA + "\\1.0", "Alpha Library"}, {"TypeLib\\" + LibA + "\\1.0\\0\\win32", "/lib/a.tlb"}},
            {{LibA, "1.0", "Alpha Library", "/lib/a.tlb"}}},
        CatalogueCase{"empty_name_gives_the_identifier",
                      {{"TypeLib\\" + LibA + "\\2.1", ""}, {"TypeLib\\" + LibA + "\\2.1\\0\\win32", "/lib/a.tlb"}},
                      {{LibA, "2.1", LibA, "/lib/a.tlb"}}},
        CatalogueCase{"version_without_subkey_gives_empty_file",
                      {{"TypeLib\\" + LibA + "\\1.0", "Alpha"}},
                      {{LibA, "1.0", "Alpha", ""}}},
        CatalogueCase{"locale_without_platform_gives_empty_file",
                      {{"TypeLib\\" + LibA + "\\1.0", "Alpha"}, {"TypeLib\\" + LibA + "\\1.0\\0", std::nullopt}},
                      {{LibA, "1.0", "Alpha", ""}}},
        CatalogueCase{"several_versions_in_key_order",
                      {{"TypeLib\\" + LibA + "\\2.0", "Alpha 2"},
                       {"TypeLib\\" + LibA + "\\1.0", "Alpha 1"},
                       {"TypeLib\\" + LibA + "\\1.0\\0\\win32", "/lib/a1.tlb"},
                       {"TypeLib\\" + LibA + "\\2.0\\0\\win32", "/lib/a2.tlb"}},
                      {{LibA, "1.0", "Alpha 1", "/lib/a1.tlb"}, {LibA, "2.0", "Alpha 2", "/lib/a2.tlb"}}},
        CatalogueCase{"libraries_in_key_order",
                      {{"TypeLib\\" + LibB + "\\1.0", "Beta"}, {"TypeLib\\" + LibA + "\\1.0", "Alpha"}},
                      {{LibA, "1.0", "Alpha", ""}, {LibB, "1.0", "Beta", ""}}},
        CatalogueCase{
            "win64_only_registration_names_the_file",
            {{"TypeLib\\" + LibA + "\\1.0", "Alpha"}, {"TypeLib\\" + LibA + "\\1.0\\0\\win64", "/lib/a64.tlb"}},
            {{LibA, "1.0", "Alpha", "/lib/a64.tlb"}}},
        CatalogueCase{"win32_before_win64",
                      {{"TypeLib\\" + LibA + "\\1.0", "Alpha"},
                       {"TypeLib\\" + LibA + "\\1.0\\0\\win64", "/lib/a64.tlb"},
                       {"TypeLib\\" + LibA + "\\1.0\\0\\win32", "/lib/a32.tlb"}},
                      {{LibA, "1.0", "Alpha", "/lib/a32.tlb"}}},
        CatalogueCase{"file_from_the_first_subkey_only",
                      {{"TypeLib\\" + LibA + "\\1.0", "Alpha"},
                       {"TypeLib\\" + LibA + "\\1.0\\409\\win32", "/lib/english.tlb"},
                       {"TypeLib\\" + LibA + "\\1.0\\FLAGS", "0"},
                       {"TypeLib\\" + LibA + "\\1.0\\HELPDIR\\win32", "/lib/not-this.tlb"}},
                      {{LibA, "1.0", "Alpha", "/lib/english.tlb"}}}),
    qm::testing::RowName{});

// As with the libraries, the eighth digit puts ClassA before ClassB in key order.
const std::string ClassA = "{C000000A-0000-0000-0000-000000000000}";
const std::string ClassB = "{C000000B-0000-0000-0000-000000000000}";

class ControlsTest : public ::testing::TestWithParam<CatalogueCase> {};

TEST_P(ControlsTest, ListsClassesWithAControlSubkey) {
    qm::testing::TempRegistry temp;
    registerEntries(temp, GetParam().entries);
    // ControlList is shared by the whole program and would still hold the table of the case
    // before. Starting from a fresh one-column table makes the last check show that this call
    // filled it.
    qm::ui::ControlList = TextTable(1);
    const TextTable table = qm::ui::GetControls();
    EXPECT_EQ(table.Columns(), 3u);
    EXPECT_EQ(rowsOf(table), GetParam().expected);
    // GetControls hands its table back and also leaves it in ControlList; both must hold the same
    // rows.
    EXPECT_EQ(qm::ui::ControlList, table);
}

// A Control subkey is what gets a class listed, and it needs no value of its own. A missing
// Version gives an empty cell, and so does a missing name, whereas a type library with an empty
// name shows its identifier instead. Blanks are cut at both ends: "   Widget Control  " gives
// "Widget Control".
INSTANTIATE_TEST_SUITE_P(Catalogue, ControlsTest,
                         ::testing::Values(CatalogueCase{"nothing_registered_gives_row_0_only", {}, {}},
                                           CatalogueCase{"control_with_version",
                                                         {{"CLSID\\" + ClassA, "Widget Control"},
                                                          {"CLSID\\" + ClassA + "\\Control", std::nullopt},
                                                          {"CLSID\\" + ClassA + "\\Version", "1.2"}},
                                                         {{ClassA, "Widget Control", "1.2"}}},
                                           CatalogueCase{"class_without_control_not_listed",
                                                         {{"CLSID\\" + ClassA, "Plain Class"},
                                                          {"CLSID\\" + ClassA + "\\InprocServer32", "/lib/a.so"},
                                                          {"CLSID\\" + ClassB, "Control B"},
                                                          {"CLSID\\" + ClassB + "\\Control", std::nullopt}},
                                                         {{ClassB, "Control B", ""}}},
                                           CatalogueCase{"name_trimmed_of_blanks",
                                                         {{"CLSID\\" + ClassA, "   Widget Control  "},
                                                          {"CLSID\\" + ClassA + "\\Control", std::nullopt}},
                                                         {{ClassA, "Widget Control", ""}}},
                                           CatalogueCase{"controls_in_key_order",
                                                         {{"CLSID\\" + ClassB + "\\Control", std::nullopt},
                                                          {"CLSID\\" + ClassA + "\\Control", std::nullopt}},
                                                         {{ClassA, "", ""}, {ClassB, "", ""}}}),
                         qm::testing::RowName{});

TEST(Catalogue, TablesGrowPastTheirFirstRoom) {
    TextTable table(2);
    for (std::size_t row = 1; row <= 250; ++row) {
        // A new table already has its row 0, so the first AddRow returns 1. ASSERT stops the test
        // before the next line could write to a row that is not there.
        ASSERT_EQ(table.AddRow(), row);
        table.Cell(row, 1) = std::to_string(row);
    }
    EXPECT_EQ(table.LastRow(), 250u);
    // Row 101 was filled 149 rows before the last, so its text must have survived the growth that
    // followed.
    EXPECT_EQ(table.Cell(101, 1), "101");
    EXPECT_EQ(table.Cell(250, 1), "250");
    // Column 0 was never written, so cells in added rows must start out empty.
    EXPECT_EQ(table.Cell(250, 0), "");
}

TEST(Catalogue, PathsOutsideAWinePrefixStayAsRegistered) {
    // Made without a Wine prefix, so there is no drive C to map the first path to.
    qm::testing::TempRegistry temp;
    for (const std::string path : {"C:\\windows\\system32\\x.tlb", "/usr/lib/x.tlb"})
        EXPECT_EQ(qm::ui::resolveRegisteredPath(path), path);
}

// A registration whose file was deleted from the prefix is named by the file of ours that was
// looked for, the Windows path as registered after it.
TEST(Catalogue, AMissingRegisteredFileIsNamedByTheFileLookedForInThePrefix) {
    // Declared before the registry so that it is destroyed after it: the prefix must exist as long
    // as the registry refers to it.
    qm::testing::TempFolder folder;
    const std::filesystem::path prefix = folder.path() / "wine";
    // The folders exist but no file is put in them, so every file looked for below is missing.
    std::filesystem::create_directories(prefix / "drive_c/windows/system32");
    qm::testing::TempRegistry temp({}, prefix);
    // The expected paths are built on the folder with symbolic links resolved, as the temporary
    // folder may itself lie behind one. canonical fails on a path that does not exist, so the
    // folder has to be made first.
    const std::filesystem::path system32 = std::filesystem::canonical(prefix / "drive_c/windows/system32");
    struct Case {
        std::string registered;
        // None when the registered path leads to no file in the prefix.
        std::optional<std::filesystem::path> lookedFor;
    };
    // In the third case the folder "gone" does not exist either, yet the path is still built down
    // to the file. The final \2 picks a type library inside the file and is not part of its name,
    // so it is dropped.
    const std::vector<Case> cases{
        {"C:\\windows\\system32\\msscript.ocx", system32 / "msscript.ocx"},
        {"c:\\WINDOWS\\System32\\msscript.ocx", system32 / "msscript.ocx"}, // folders found as Wine finds them
        {"C:\\windows\\system32\\gone\\vbscript.dll\\2", system32 / "gone" / "vbscript.dll"},
        {"D:\\apps\\x.tlb", std::nullopt}, // a drive the prefix does not have
        {"/opt/app/server.exe /automation", std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<std::string> lookedFor = qm::ui::registeredFileLookedFor(c.registered);
        // The optional is compared whole: an empty result counts as unequal to the expected string
        // and fails the check without being dereferenced.
        if (c.lookedFor) EXPECT_EQ(lookedFor, c.lookedFor->string()) << c.registered;
        else EXPECT_EQ(lookedFor, std::nullopt) << c.registered;
    }
    EXPECT_EQ(qm::ui::missingRegisteredFileMessage("C:\\windows\\system32\\msscript.ocx"),
              (system32 / "msscript.ocx").string() +
                  " - does not exist. It is registered as C:\\windows\\system32\\msscript.ocx.");
    // With no file to look for in the prefix, the message has just the path as registered and no
    // second sentence.
    EXPECT_EQ(qm::ui::missingRegisteredFileMessage("D:\\apps\\x.tlb"), "D:\\apps\\x.tlb - does not exist.");
}

} // namespace

// A library named by its registration on the command line: document and diff read the GUID of
// GUID[:VERSION] the same way, and refuse the same malformed forms before anything is opened.

#include "DiffRun.h"
#include "DocumentRun.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Each row puts one selection text into a command line for parseDocumentArguments and another for
// parseDiffArguments, with the other arguments the same for every row, so that the selection alone
// decides the outcome. An accepted row needs a value from both parsers; a refused one needs an
// error from both, with the same message built from the row's text. Nothing is registered and no
// new.tlb is made, as only the parsing runs.
struct SelectionRow {
    const char *name;
    const char *selection;
    bool accepted;
};

// GoogleTest finds this by argument lookup and shows the row's name where it would otherwise dump
// the struct's bytes.
void PrintTo(const SelectionRow &row, std::ostream *out) { *out << row.name; }

class RegisteredSelection : public ::testing::TestWithParam<SelectionRow> {};

TEST_P(RegisteredSelection, IsTakenOrRefusedByBothCommands) {
    const SelectionRow &row = GetParam();
    const std::string refusal = "'" + std::string(row.selection) + "' is not GUID[:VERSION]";

    const auto document =
        qm::cli::parseDocumentArguments({"--registered", row.selection, "--format", "txt", "-o", "o"});
    const auto diff = qm::cli::parseDiffArguments({"--registered", row.selection, "new.tlb"});
    if (row.accepted) {
        // The streamed part runs only when the expectation fails, so error() is not called on a
        // result that holds a value.
        EXPECT_TRUE(document.hasValue()) << document.error().message;
        EXPECT_TRUE(diff.hasValue()) << diff.error().message;
        return;
    }
    // ASSERT stops the test here, because the next line may read error() only if there is no
    // value.
    ASSERT_FALSE(document.hasValue());
    EXPECT_EQ(document.error().message, refusal);
    ASSERT_FALSE(diff.hasValue());
    EXPECT_EQ(diff.error().message, refusal);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RegisteredSelection,
    ::testing::Values(SelectionRow{"braces_and_version", "{7E571000-0000-4000-8000-000000000000}:1.0", true},
                      SelectionRow{"bare_lower_case", "7e571000-0000-4000-8000-000000000000", true},
                      SelectionRow{"bare_with_version", "7E571000-0000-4000-8000-000000000000:2.1", true},
                      SelectionRow{"no_dashes", "{7E571000000040008000000000000000}:1.0", false},
                      SelectionRow{"bare_digits", "7E571000000040008000000000000000", false},
                      SelectionRow{"dash_moved", "{7E57100-00000-4000-8000-000000000000}", false},
                      SelectionRow{"opening_brace_only", "{7E571000-0000-4000-8000-000000000000:1.0", false},
                      SelectionRow{"doubled_braces", "{{7E571000-0000-4000-8000-000000000000}}", false},
                      SelectionRow{"not_a_guid", "not-a-guid", false}, SelectionRow{"version_only", ":1.0", false}),
    [](const ::testing::TestParamInfo<SelectionRow> &row) { return std::string(row.param.name); });

} // namespace

// The program's side of the convention: a procedure's trace reaches a real ErrorTrace created by
// class identifier, reports through it, leaves the thread's error record clear, and ends the
// program when the error trace cannot be created.

#include "ErrorTraceFixture.h"

#include "common/ProcedureTrace.h"

#include "qm/com/Automation.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>
#include <new>

namespace qm::testing {
namespace {

using morvida::testing::ErrorTraceFixture;

class ProcedureTraceReports : public ErrorTraceFixture {};

// The trace is held by pointer so that its release can happen inside a capture of its own, apart
// from the report.
TEST_F(ProcedureTraceReports, ReportsWhereTheFailureHappenedAndClearsTheRecord) {
    auto trace = std::make_unique<ProcedureTrace>("clsPrint", "ProcessObjects");
    trace->Stage("Loading keywords");
    // Only the latest stage is reported: this one replaces "Loading keywords". Its quotes must
    // reach the report unchanged.
    trace->Stage("Writing chapter 'Morvida'");
    const std::string shown = standardErrorOf([&] { trace->ShowError(Failure(13, "Type mismatch", "clsPrint")); });
    EXPECT_EQ(com::ErrorRecord::current().number(), 0);
    // Released at the end of the call: the cleared record shows nothing more.
    EXPECT_EQ(standardErrorOf([&] { trace.reset(); }), "");
    const std::vector<std::string> text = lines(shown);
    // Element 0 is the heading, so the report's lines start at 1. The size is asserted first
    // because the checks below index up to 8.
    ASSERT_GE(text.size(), 10u) << shown;
    EXPECT_EQ(text[1], "Error Number  : 13");
    EXPECT_EQ(text[2], "Description   : Type mismatch");
    // Name and version are those of the running test program, not the "Quillmark" 1.2.3 of the
    // fixture's application object, which ProcedureTrace is never given.
    EXPECT_EQ(text[4], "Application   : errortrace_tests");
    EXPECT_EQ(text[5], "Version       : 0.1.0");
    EXPECT_EQ(text[6], "Component     : clsPrint");
    EXPECT_EQ(text[7], "Member        : ProcessObjects");
    EXPECT_EQ(text[8], "Stage         : Writing chapter 'Morvida'");
}

struct KindRow {
    const char *name;
    // Receives the trace because the row itself calls ShowError, which lets each row pass a
    // different exception type.
    std::function<void(const ProcedureTrace &)> fail;
    const char *numberLine;
};

void PrintTo(const KindRow &row, std::ostream *out) { *out << row.name; }

class ProcedureTraceKinds : public ErrorTraceFixture, public ::testing::WithParamInterface<KindRow> {};

// No Stage call is made, so the report must show the initial "Entry Point" along with the number.
TEST_P(ProcedureTraceKinds, EveryFailureIsReportedWithANumber) {
    ProcedureTrace trace("frmMain", "Form_Load");
    const std::string shown = standardErrorOf([&] { GetParam().fail(trace); });
    EXPECT_NE(shown.find(std::string(GetParam().numberLine) + "\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Stage         : Entry Point\n"), std::string::npos) << shown;
}

// A Failure keeps its own number, even a negative one. Other exceptions carry none and get 51,
// except std::bad_alloc, which becomes 7 although it too is a std::exception; a handler that
// tested the general type first would report 51 for it.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProcedureTraceKinds,
    ::testing::Values(
        KindRow{"failure_code_of_a_component",
                [](const ProcedureTrace &procedure) {
                    procedure.ShowError(Failure(-2147319779, "Library not registered"));
                },
                "Error Number  : -2147319779"},
        KindRow{"foreign_exception",
                [](const ProcedureTrace &procedure) { procedure.ShowError(std::runtime_error("vector::at")); },
                "Error Number  : 51"},
        KindRow{"out_of_memory", [](const ProcedureTrace &procedure) { procedure.ShowError(std::bad_alloc()); },
                "Error Number  : 7"}),
    [](const ::testing::TestParamInfo<KindRow> &row) { return std::string(row.param.name); });

// The trace is created, used and destroyed inside the capture, so the empty text also covers what
// its release might write.
TEST_F(ProcedureTraceReports, InstalledReporterTakesTheReportInstead) {
    std::vector<ErrorReport> reports;
    const ErrorReporter previous = setErrorReporter([&](const ErrorReport &r) { reports.push_back(r); });
    const std::string shown = standardErrorOf([] {
        ProcedureTrace trace("clsPrint", "TranslateType");
        trace.ShowError(Failure(5, "Invalid procedure call"));
    });
    // Put back before the first assertion that can leave the test: the reporter refers to the
    // local `reports`, and later tests would otherwise call it with a dangling reference.
    setErrorReporter(previous);
    EXPECT_EQ(shown, "");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].procedure, "TranslateType");
    EXPECT_EQ(reports[0].number, 5);
}

// A procedure with a result gives what its body returns, or its fallback once the failure is reported.
TEST_F(ProcedureTraceReports, ReportedResultFallsBackOnlyWhenTheBodyFails) {
    // `reported` lists the numbers expected at the reporter, empty when the body succeeds, so a
    // report made in addition to a good result fails the row too.
    struct Row {
        const char *name;
        std::function<int()> body;
        int result;
        std::vector<std::int32_t> reported;
    };
    // The fallback -1 differs from the body's 7, so the result tells which path ran. The foreign
    // exception reaches an installed reporter with number 0, whereas the same kind of exception
    // shows 51 in the report that ErrorTrace writes.
    const std::vector<Row> rows = {
        {"value", [] { return 7; }, 7, {}},
        {"failure", []() -> int { throw Failure(9, "Subscript out of range"); }, -1, {9}},
        {"foreign_exception", []() -> int { throw std::runtime_error("vector::at"); }, -1, {0}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::int32_t> reported;
        const ErrorReporter previous = setErrorReporter([&](const ErrorReport &r) { reported.push_back(r.number); });
        ProcedureTrace trace("basCommonRoutines", "GetHeaderText");
        const int result = runReported(trace, -1, row.body);
        // Restored within each pass, because the reporter refers to this pass's `reported` and the
        // next pass installs its own.
        setErrorReporter(previous);
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(reported, row.reported);
    }
}

// Both steps are needed: with the registry replaced but the class factories still remembered, the
// class could be created without being looked up again.
void pointAtARegistryWithoutMorvida() {
    MorvidaEnvironment::useFreshRegistry();
    com::forgetClassFactories();
}

TEST(ProcedureTraceWithoutMorvida, ProgramEndsWithAMessageNamingTheClass) {
    // In this style the child runs the test program afresh up to the statement instead of
    // continuing from a bare fork, which suits a process where libraries may have started threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The registry is changed inside the statement, so only the child loses the class and the
    // tests after this one still find it. The expected text is a regular expression, hence the
    // escaped braces and parentheses around the class identifier and name.
    EXPECT_EXIT(
        {
            pointAtARegistryWithoutMorvida();
            ProcedureTrace trace("frmMain", "Form_Load");
            trace.ShowError(Failure(5, "Invalid procedure call"));
        },
        ::testing::ExitedWithCode(ErrorTraceMissingExitStatus),
        "Class \\{17A81689-B04C-11D4-8486-0000E20453C8\\} \\(Morvida.ErrorTrace\\) is not registered");
    // The check made on its own ends the program with the same status, with no procedure trace or
    // failure involved.
    EXPECT_EXIT(
        {
            pointAtARegistryWithoutMorvida();
            requireErrorTrace();
        },
        ::testing::ExitedWithCode(ErrorTraceMissingExitStatus), "is not registered");
}

} // namespace
} // namespace qm::testing

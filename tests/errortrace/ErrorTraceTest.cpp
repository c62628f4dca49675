// The members of ErrorTrace as a client sees them through the object created by class
// identifier. Without a screen the report goes to standard error, so that is where it is read.

#include "ErrorTraceFixture.h"

namespace qm::morvida::testing {
namespace {

using com::HRESULT;
using com::S_OK;

class ErrorTraceObject : public ErrorTraceFixture {};

// Context and the Stage property say where the program was, the record says what failed, and
// ShowError joins the two into one report.
TEST_F(ErrorTraceObject, ReportsThePendingErrorInTenLines) {
    auto trace = newTrace();
    enter(*trace);
    // Replaces the "Entry Point" that enter() gave, so the report must name the latest stage and
    // not the first.
    trace->put_Stage("Loading keywords");
    record->raise(13, "clsPrint", "Type mismatch");
    ERROR_SEVERITY severity = ES_WARNING;
    const std::vector<std::string> shown =
        lines(standardErrorOf([&] { EXPECT_EQ(trace->ShowError(&severity), S_OK); }));

    // One heading line, then the ten lines of the report: eight compared whole below, the date
    // line and a closing blank line. The line feed at the very end adds no further element,
    // because getline finds nothing after it.
    ASSERT_EQ(shown.size(), 11u);
    EXPECT_EQ(shown[0], "UNEXPECTED PROGRAM ERROR: Quillmark version 1.2.3");
    const std::vector<std::string> expected = {
        "Error Number  : 13",
        "Description   : Type mismatch",
        "",
        "Application   : Quillmark",
        "Version       : 1.2.3",
        "Component     : clsPrint",
        "Member        : ProcessObjects",
        "Stage         : Loading keywords",
    };
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(shown[i + 1], expected[i]) << "line " << i + 1;
    // The time differs on each run, so only the 16-character label is compared, and the length
    // check proves that something follows it.
    EXPECT_EQ(shown[9].substr(0, 16), "Date and time : ");
    EXPECT_GT(shown[9].size(), 16u);
    EXPECT_EQ(shown[10], "");
    // The record stays as it was: clearing it is the caller's task.
    EXPECT_EQ(record->number(), 13);
    // Releasing the trace reports an error that is still pending, so the record is cleared before
    // `trace` goes out of scope. Without this a second report would be written outside the
    // capture.
    record->clear();
}

struct ShowRow {
    const char *name;
    bool context;
    const char *stage; // given to Context (null: omitted)
    std::int32_t number;
    const char *expected; // a line the report must hold; null: nothing is shown
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in messages in
// place of the raw bytes of the struct.
void PrintTo(const ShowRow &row, std::ostream *out) { *out << row.name; }

class ShowErrorCases : public ErrorTraceFixture, public ::testing::WithParamInterface<ShowRow> {};

// Each row raises an error after the optional Context call, so the two silent rows differ in their
// cause: one object has no context although error 5 is pending, the other has a context but the
// number is 0.
TEST_P(ShowErrorCases, ShowsWhatTheRecordAndTheStageSay) {
    const ShowRow &row = GetParam();
    auto trace = newTrace();
    if (row.context) enter(*trace, row.stage);
    record->raise(row.number, "test", "Something failed");
    ERROR_SEVERITY severity = ES_TERMINAL;
    const std::string shown = standardErrorOf([&] { EXPECT_EQ(trace->ShowError(&severity), S_OK); });
    if (!row.expected) {
        EXPECT_EQ(shown, "");
    } else {
        // The appended line feed ties the match to the end of a line. For the omitted stage,
        // "Stage         : " therefore matches only if nothing follows the label.
        EXPECT_NE(shown.find(std::string(row.expected) + "\n"), std::string::npos) << shown;
    }
    record->clear();
}

INSTANTIATE_TEST_SUITE_P(Rows, ShowErrorCases,
                         ::testing::Values(ShowRow{"fresh_object_shows_nothing", false, nullptr, 5, nullptr},
                                           ShowRow{"error_number_zero_shows_nothing", true, "Entry Point", 0, nullptr},
                                           ShowRow{"failure_before_any_stage_reports_the_entry_point", true,
                                                   "Entry Point", 5, "Stage         : Entry Point"},
                                           ShowRow{"negative_number_in_signed_decimal", true, "Entry Point",
                                                   -2147024809, "Error Number  : -2147024809"},
                                           ShowRow{"omitted_stage_gives_an_empty_stage_line", true, nullptr, 5,
                                                   "Stage         : "}),
                         [](const ::testing::TestParamInfo<ShowRow> &row) { return std::string(row.param.name); });

// Calls Context directly, since enter() would pass the fixture's application object. Here the
// record is present and an error is pending, so the missing object is the one reason for the
// failure.
TEST_F(ErrorTraceObject, ShowErrorWithoutAnApplicationObjectFailsToItsCaller) {
    auto trace = newTrace();
    ASSERT_EQ(trace->Context(nullptr, record.get(), "clsPrint", "ProcessObjects", "Entry Point"), S_OK);
    record->raise(5, "test", "Invalid procedure call");
    ERROR_SEVERITY severity = ES_WARNING;
    EXPECT_EQ(standardErrorOf([&] { EXPECT_TRUE(com::failed(trace->ShowError(&severity))); }), "");
    // The failure reaches the caller as error information with number 91, and nothing is written.
    // value_or keeps the comparison from reading an empty optional when no information was left.
    EXPECT_EQ(com::takeErrorInfo().value_or(com::ExceptionInfo{}).number, 91);
    record->clear();
}

// ShowError is not called here: dropping the reference is enough to report the pending error. The
// reset happens inside the capture so that the text can be read, and the line is counted to rule
// out a double report.
TEST_F(ErrorTraceObject, ReleaseShowsAPendingErrorOnce) {
    auto trace = newTrace();
    enter(*trace);
    record->raise(91, "test", "Object variable not set");
    const std::string shown = standardErrorOf([&] { trace.reset(); });
    EXPECT_EQ(occurrences(shown, "Error Number  : 91\n"), 1u) << shown;
    record->clear();
}

TEST_F(ErrorTraceObject, ReleaseAfterTheRecordWasClearedShowsNothing) {
    auto trace = newTrace();
    enter(*trace);
    record->raise(91, "test", "Object variable not set");
    // The object looks at the record when it is released, not when the error is raised, so
    // clearing it in between leaves nothing to report.
    record->clear();
    EXPECT_EQ(standardErrorOf([&] { trace.reset(); }), "");
}

TEST_F(ErrorTraceObject, SaveErrorNeedsAContextThenKeepsTheErrorForRethrow) {
    auto trace = newTrace();
    // Before Context there is no record to save from, and the call fails with number 91 as a
    // missing application object does in ShowError.
    EXPECT_TRUE(com::failed(trace->SaveError()));
    EXPECT_EQ(com::takeErrorInfo().value_or(com::ExceptionInfo{}).number, 91);

    enter(*trace);
    record->raise(-2147467259, "Regtools", "Unspecified error");
    ASSERT_EQ(trace->SaveError(), S_OK);
    // Clearing the held record before reading the saved values proves that SaveError took copies
    // and does not look at the record again.
    record->clear();
    std::int32_t number = 0;
    std::string source, description;
    trace->get_SavedErrorNumber(&number);
    trace->get_SavedErrorSource(&source);
    trace->get_SavedErrorDescription(&description);
    EXPECT_EQ(number, -2147467259);
    EXPECT_EQ(source, "Regtools");
    EXPECT_EQ(description, "Unspecified error");

    // Raised in the thread's record, not in the held one, and returned to the caller.
    const HRESULT hr = trace->RethrowSavedError();
    // The saved number itself is the result code, so a caller that only tests the result still
    // sees which error it was.
    EXPECT_EQ(hr, -2147467259);
    const std::optional<com::ExceptionInfo> info = com::takeErrorInfo();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->description, "Unspecified error");
    EXPECT_EQ(com::ErrorRecord::current().number(), -2147467259);
    EXPECT_EQ(com::ErrorRecord::current().source(), "Regtools");
    // The held record was cleared above and must stay at 0, which shows that rethrowing writes to
    // the thread's record only.
    EXPECT_EQ(record->number(), 0);
    // The thread's record is shared by the tests that follow in this process, whereas the
    // fixture's own record ends with the fixture.
    com::ErrorRecord::current().clear();
}

TEST_F(ErrorTraceObject, ReadOptionIsEmptyAndStringToBooleanFalseWhateverTheyAreGiven) {
    auto trace = newTrace();
    std::string key = "Software\\Ferrowick", keyword = "Trace";
    com::Variant fallback = com::Variant::string("1");
    // Starts as the integer 7, and `result` below starts as true, so a member that returned S_OK
    // without writing its output would be noticed.
    com::Variant value = com::Variant::int32(7);
    ASSERT_EQ(trace->ReadOption(&key, &keyword, &fallback, &value), S_OK);
    EXPECT_EQ(value.type, com::VarType::Empty);
    for (const char *text : {"True", "1", "-1", "yes", ""}) {
        com::VariantBool result = com::VARIANT_TRUE;
        ASSERT_EQ(trace->StringToBoolean(text, &result), S_OK);
        EXPECT_EQ(result, com::VARIANT_FALSE) << text;
    }
}

// Goes through IDispatch by name, as a client without the type information would. Context gets a
// missing stage, which the property then supplies.
TEST_F(ErrorTraceObject, LateBoundCallsReachTheSameMembers) {
    auto trace = newTrace();
    com::IDispatch *dispatch = trace.get();
    com::callMethod(dispatch, "Context",
                    {com::Variant::dispatch(app.get()), com::Variant::dispatch(record.get()),
                     com::Variant::string("basMain"), com::Variant::string("Main"), com::Variant::missing()});
    // Written in lower case on purpose: the lookup of member names must ignore case.
    com::putProperty(dispatch, "stage", com::Variant::string("Late"));
    com::VariantBool on = com::VARIANT_TRUE;
    EXPECT_EQ(trace->put_TRACE(&on), S_OK);
    record->raise(7, "test", "Out of memory");
    // Passes the severity as a plain integer although the typed member takes a pointer, so the
    // dispatch side has to convert it.
    const std::string shown =
        standardErrorOf([&] { com::callMethod(dispatch, "ShowError", {com::Variant::int32(ES_WARNING)}); });
    // Both lines are searched as one string, so they must be adjacent and in this order.
    EXPECT_NE(shown.find("Member        : Main\nStage         : Late\n"), std::string::npos) << shown;
    record->clear();
}

} // namespace
} // namespace qm::morvida::testing

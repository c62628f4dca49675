// The settings store over a registry of its own: which hive it picks, what text it keeps, what
// a read gives back and what its trace stages say.

#include "options/SettingsStore.h"

#include "../catalogue/TempRegistry.h"
#include "common/AppInfo.h"
#include "common/UserMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qm::options::OptionValue;
using qm::options::ReadOption;
using qm::options::SaveOption;
using qm::registry::Root;

// The path leaves out the hive: the store picks that itself, and the checks name it separately as
// a `Root`.
const std::string BaseKey = "Software\\Ferrowick\\Quillmark";

// Reports of failures go to the test rather than to the error-trace library, which these tests
// do not load; none of the cases here should fail inside the store.
class NoErrorReports : public ::testing::Environment {
public:
    void SetUp() override {
        // The setter hands back the reporter it replaces, which is kept so that TearDown can put
        // it back. `ADD_FAILURE` marks the running test as failed without stopping it, so the
        // checks after it still run.
        previous_ = qm::setErrorReporter([](const qm::ErrorReport &report) {
            ADD_FAILURE() << "error report from " << report.procedure << " (" << report.stage
                          << "): " << report.description;
        });
    }
    void TearDown() override { qm::setErrorReporter(previous_); }

private:
    qm::ErrorReporter previous_;
};
// The initializer runs before `main`, so the environment is registered before googletest starts
// the tests. Googletest takes ownership of the object and deletes it, so nothing here may delete
// it.
const auto *const errorReports = ::testing::AddGlobalTestEnvironment(new NoErrorReports);

// Every message box shown while it lives.
class MessageLog {
public:
    // The presenter captures `this`, so the object must stay where it was built while it is
    // installed. `messages` is declared before `previous_` and is therefore ready before the
    // presenter can be called.
    MessageLog() : previous_(qm::setMessagePresenter([this](const qm::UserMessage &m) { messages.push_back(m); })) {}
    ~MessageLog() { qm::setMessagePresenter(previous_); }
    // A copy would have its own empty list while the presenter went on filling the first one, and
    // both destructors would restore a presenter.
    MessageLog(const MessageLog &) = delete;
    MessageLog &operator=(const MessageLog &) = delete;
    std::vector<qm::UserMessage> messages;

private:
    qm::MessagePresenter previous_;
};

struct BooleanTextCase {
    const char *name;
    std::string text;
    bool expected;
};

class StringToBooleanTest : public ::testing::TestWithParam<BooleanTextCase> {};

// The match is exact: "1", "-1" and "True" count as true, while another case ("true") or a
// trailing blank ("1 ") gives false.
TEST_P(StringToBooleanTest, TrueOnlyForTheThreeTrueTexts) {
    EXPECT_EQ(qm::options::StringToBoolean(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Settings, StringToBooleanTest,
                         ::testing::Values(BooleanTextCase{"one", "1", true}, BooleanTextCase{"minus_one", "-1", true},
                                           BooleanTextCase{"True", "True", true}, BooleanTextCase{"zero", "0", false},
                                           BooleanTextCase{"empty", "", false},
                                           BooleanTextCase{"lower_case_true", "true", false},
                                           BooleanTextCase{"upper_case_true", "TRUE", false},
                                           BooleanTextCase{"Yes", "Yes", false}, BooleanTextCase{"blank", " ", false},
                                           BooleanTextCase{"one_with_blank", "1 ", false}),
                         qm::testing::RowName{});

TEST(Settings, BooleansAreStoredAsOneAndZeroAndReadBack) {
    qm::testing::TempRegistry temp;
    for (const bool flag : {true, false}) {
        SaveOption(BaseKey, "Flag", flag);
        EXPECT_EQ(temp.registry().value(Root::LocalMachine, BaseKey, "Flag")->text(), flag ? "1" : "0");
        // The default is the opposite of what was saved, so a read that missed the value and fell
        // back would fail here. With true saved as "1", the default is false and the read must
        // still give true.
        EXPECT_EQ(ReadOption(BaseKey, "Flag", !flag), flag);
    }
    EXPECT_EQ(qm::options::BooleanToString(true), "1");
    EXPECT_EQ(qm::options::BooleanToString(false), "0");
}

struct RoundTripCase {
    const char *name;
    OptionValue saved;
    // What a read gives back, which is not always what was saved: empty text comes back as one
    // blank.
    std::string expectedText;
};

class SavedTextTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(SavedTextTest, ReadsBackAsText) {
    qm::testing::TempRegistry temp;
    // The default differs from every expected text, so a save that was lost cannot pass for a good
    // read. The comparison covers the type as well: the integer -42 must come back as the text
    // "-42", not as a number.
    SaveOption(BaseKey + "\\Margins", "Value", GetParam().saved);
    EXPECT_EQ(ReadOption(BaseKey + "\\Margins", "Value", OptionValue(std::string("default"))),
              OptionValue(GetParam().expectedText));
}

INSTANTIATE_TEST_SUITE_P(Settings, SavedTextTest,
                         ::testing::Values(RoundTripCase{"text", std::string("Courier New"), "Courier New"},
                                           RoundTripCase{"empty_text_reads_one_blank", std::string(), " "},
                                           RoundTripCase{"integer", std::int32_t{-42}, "-42"},
                                           RoundTripCase{"decimal", 2.5, "2.5"}),
                         qm::testing::RowName{});

struct MissingCase {
    const char *name;
    OptionValue defaultValue;
};

class MissingValueTest : public ::testing::TestWithParam<MissingCase> {};

// Nothing is saved first, so the default must come back unchanged in both value and type: true
// stays a Boolean and does not become "1" or "True".
TEST_P(MissingValueTest, GivesTheDefaultWithItsOwnType) {
    qm::testing::TempRegistry temp;
    EXPECT_EQ(ReadOption(BaseKey, "Absent", GetParam().defaultValue), GetParam().defaultValue);
}

INSTANTIATE_TEST_SUITE_P(Settings, MissingValueTest,
                         ::testing::Values(MissingCase{"text", std::string("Tahoma")}, MissingCase{"Boolean", true},
                                           MissingCase{"integer", std::int32_t{2}}, MissingCase{"double", 0.75}),
                         qm::testing::RowName{});

TEST(Settings, TypedReadsKeepTheirTypes) {
    qm::testing::TempRegistry temp;
    // A string literal is a pointer, and C++ converts a pointer to bool without complaint, so a
    // careless overload would turn this default into true.
    EXPECT_EQ(ReadOption(BaseKey, "Absent", "literal"), "literal"); // not taken for a Boolean
    EXPECT_EQ(ReadOption(BaseKey, "Absent", 3), OptionValue(std::int32_t{3}));
    SaveOption(BaseKey, "Stored", "text");
    // An integer default does not turn stored text into a number. The caller gets the text as it
    // was stored, so code that expects an integer has to check which type came back.
    EXPECT_EQ(ReadOption(BaseKey, "Stored", 3), OptionValue(std::string("text")));
}

struct HiveCase {
    const char *name;
    qm::testing::HiveRights rights;
    Root used, unused;
    std::string expectedRoot;
};

class HiveChoiceTest : public ::testing::TestWithParam<HiveCase> {};

TEST_P(HiveChoiceTest, EverythingGoesToOneHiveAndNoProbeIsLeft) {
    const HiveCase &row = GetParam();
    qm::testing::TempRegistry temp(row.rights);
    SaveOption(BaseKey + "\\Fonts\\Keyword Text", "Name", "Courier New");
    SaveOption(BaseKey, "Columns", std::int32_t{3});
    EXPECT_EQ(ReadOption(BaseKey, "Columns", std::string()), "3");
    // `SettingsRoot` is shared state that the accesses above have set, so it is checked after
    // them.
    EXPECT_EQ(qm::options::SettingsRoot, row.expectedRoot);

    const auto &registry = temp.registry();
    EXPECT_EQ(registry.value(row.used, BaseKey + "\\Fonts\\Keyword Text", "Name")->text(), "Courier New");
    // Looking for the parent key shows that neither the settings nor a probe left anything in the
    // other hive.
    EXPECT_FALSE(registry.keyExists(row.unused, "SOFTWARE\\Ferrowick"));
    EXPECT_TRUE(registry.keyExists(row.used, "SOFTWARE\\Ferrowick")); // the probe key stays
    // The probe writes a value named "Testing" and must take it away again, in whichever hive it
    // was tried.
    for (const Root root : {Root::LocalMachine, Root::CurrentUser})
        EXPECT_FALSE(registry.value(root, "SOFTWARE\\Ferrowick", "Testing").has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Settings, HiveChoiceTest,
    ::testing::Values(HiveCase{"machine_hive_writable", {}, Root::LocalMachine, Root::CurrentUser, "HKEY_LOCAL_MACHINE"},
                      HiveCase{"machine_hive_read_only",
                               {.machineReadOnly = true},
                               Root::CurrentUser,
                               Root::LocalMachine,
                               "HKEY_CURRENT_USER"}),
    qm::testing::RowName{});

TEST(Settings, ReadStagesNameTheHiveTheValueAndTheDefault) {
    qm::testing::TempRegistry temp({.machineReadOnly = true});
    // Ends just inside the quote that opens the third field, where the stage shows the text found.
    // A missing value leaves it empty, so the stage goes on with "') Failed".
    const std::string t = "ReadOption('HKEY_CURRENT_USER\\Software\\Ferrowick\\Quillmark', 'Columns', '";
    // Each read gets a trace of its own, so a stage left by an earlier read cannot satisfy a later
    // check.
    qm::ProcedureTrace missing("basSettings", "ReadOption");
    ReadOption(BaseKey, "Columns", std::int32_t{2}, missing);
    // The default is followed by a blank inside its quotes, and a Boolean default appears there as
    // 'True ' although a saved one is stored as "1".
    EXPECT_EQ(missing.stage(), t + "') Failed. Default '2 ' assumed");

    SaveOption(BaseKey, "Columns", "3");
    qm::ProcedureTrace found("basSettings", "ReadOption");
    ReadOption(BaseKey, "Columns", std::int32_t{2}, found);
    EXPECT_EQ(found.stage(), t + "3') OK");

    qm::ProcedureTrace flag("basSettings", "ReadOption");
    ReadOption(BaseKey, "Absent", true, flag);
    EXPECT_EQ(
        flag.stage(),
        "ReadOption('HKEY_CURRENT_USER\\Software\\Ferrowick\\Quillmark', 'Absent', '') Failed. Default 'True ' assumed");
}

struct SaveStageCase {
    const char *name;
    qm::testing::HiveRights rights;
    OptionValue value;
    std::string expectedStage;
};

class SaveStageTest : public ::testing::TestWithParam<SaveStageCase> {};

// The stage names the key without its hive, unlike the one for a read, and shows true as 'True'
// although the registry receives "1".
TEST_P(SaveStageTest, SaysWhetherTheWriteWentThrough) {
    qm::testing::TempRegistry temp(GetParam().rights);
    // The row with no writable hive brings up the message box. Catching it here keeps it from the
    // presenter installed before; its text is checked in a later test.
    MessageLog quiet;
    qm::ProcedureTrace trace("basSettings", "SaveOption");
    SaveOption(BaseKey, "PrintIndex", GetParam().value, trace);
    EXPECT_EQ(trace.stage(), GetParam().expectedStage);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SaveStageTest,
    ::testing::Values(
        SaveStageCase{"written", {}, true, "SaveOption('Software\\Ferrowick\\Quillmark', 'PrintIndex', 'True') OK"},
        SaveStageCase{"no_hive_writable",
                      {.machineReadOnly = true, .userUnwritable = true},
                      std::string("x"),
                      "SaveOption('Software\\Ferrowick\\Quillmark', 'PrintIndex', 'x') Failed"}),
    qm::testing::RowName{});

// Every access probes again; the message comes once, not once a setting, and again only after a
// hive took a probe in between.
TEST(Settings, NoWritableHiveIsReportedOnceAndReadsGoOnInTheMachineHive) {
    // Must outlive the whole test, because both registries installed below use its machine hive.
    qm::testing::TempRegistry writable;
    writable.put(Root::LocalMachine, BaseKey, "Columns", qm::registry::Value::string("4"));
    const auto writableLocation = writable.registry().location();
    const auto &machineHive = writableLocation.machineHive;
    // This access finds a writable hive, so a failure reported by an earlier test cannot suppress
    // the message expected below.
    EXPECT_EQ(ReadOption(BaseKey, "Columns", std::string("2")), "4");
    // The same machine hive, now read-only, and a user hive that cannot be saved.
    qm::testing::TempRegistry blocked({.machineReadOnly = true, .userUnwritable = true});
    auto location = blocked.registry().location();
    // Only the machine hive is swapped, and the rest of the location stays blocked. The stored "4"
    // can therefore be read while no save can succeed.
    location.machineHive = machineHive;
    qm::registry::Registry::setInstance(std::make_unique<qm::registry::Registry>(location));

    MessageLog log;
    EXPECT_EQ(ReadOption(BaseKey, "Columns", std::string("2")), "4");
    SaveOption(BaseKey, "Columns", "5");
    // Still "4", so the failed save of "5" changed nothing that a read can see.
    EXPECT_EQ(ReadOption(BaseKey, "Columns", std::string("2")), "4");
    // When neither hive takes the probe, the store settles on the machine hive, not the user hive.
    EXPECT_EQ(qm::options::SettingsRoot, "HKEY_LOCAL_MACHINE");
    // Three accesses have failed to probe, yet one message is expected. The assertion stops the
    // test here because the next lines index the first message.
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0].text, "Failure to update registry");
    EXPECT_EQ(log.messages[0].icon, qm::MessageIcon::Critical);
    EXPECT_EQ(log.messages[0].caption, qm::AppTitle());
    EXPECT_EQ(qm::AppTitle(), "Quillmark");

    // A hive takes the probe again, then none does: said again.
    auto blockedAgain = qm::registry::Registry::setInstance(std::make_unique<qm::registry::Registry>(writableLocation));
    // This save succeeds and shows no message, but it ends the run of failures.
    SaveOption(BaseKey, "Columns", "5");
    // Puts back the same blocked registry that `setInstance` handed over, so the next save fails
    // again and adds the second message.
    qm::registry::Registry::setInstance(std::move(blockedAgain));
    SaveOption(BaseKey, "Columns", "6");
    EXPECT_EQ(log.messages.size(), 2u);
}

} // namespace

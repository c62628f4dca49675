// Many settings read and written in one batch, as a whole load or save of the options does it:
// one save of the hive in use at most, none when nothing changed, no probe value ever on disk,
// and what another program saved meanwhile kept.

#include "options/SettingsStore.h"

#include "../catalogue/TempRegistry.h"
#include "SaveCounter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qm::options::ReadOption;
using qm::options::SaveOption;
using qm::options::SettingsBatch;
using qm::registry::Root;

const std::string BaseKey = "Software\\Ferrowick\\Quillmark";

// One row per choice of hive: the rights the temporary registry is made with, the root that must
// then hold the settings and the root that must stay without them.
struct BatchHiveCase {
    const char *name;
    qm::testing::HiveRights rights;
    Root used, unused;
};

class SettingsInOneBatch : public ::testing::TestWithParam<BatchHiveCase> {};

TEST_P(SettingsInOneBatch, AreOneSaveOfTheHiveInUseAndNoneWhenNothingChanged) {
    const BatchHiveCase &row = GetParam();
    qm::testing::TempRegistry temp(row.rights);
    qm::testing::SaveCounter counter;
    // The batch lives until the lambda returns, so the counter is read only after it has ended.
    // Each call writes 32 values, 30 fonts and two others, and only Columns can differ from one
    // call to the next.
    const auto saveAll = [](int columns) {
        const SettingsBatch batch;
        for (int i = 0; i < 30; ++i) SaveOption(BaseKey + "\\Fonts", "Font " + std::to_string(i), "Courier New");
        SaveOption(BaseKey, "Columns", std::int32_t{columns});
        SaveOption(BaseKey, "PrintIndex", true);
        // Reads within the batch see its writes.
        EXPECT_EQ(ReadOption(BaseKey, "Columns", std::string()), std::to_string(columns));
    };

    saveAll(3);
    EXPECT_EQ(counter.saves(), 1);
    // The same 32 values again: the count stays at 1 because equal values are not a change.
    saveAll(3);
    EXPECT_EQ(counter.saves(), 1);
    {
        // A batch that only reads, one value that is there and one that is not, must not save
        // either.
        const SettingsBatch batch;
        EXPECT_EQ(ReadOption(BaseKey, "Columns", std::string()), "3");
        EXPECT_EQ(ReadOption(BaseKey, "Absent", std::string("default")), "default");
    }
    EXPECT_EQ(counter.saves(), 1);
    saveAll(4);
    EXPECT_EQ(counter.saves(), 2);

    // A second Registry opened on the same location reads what was saved, not what the first one
    // holds in memory.
    const qm::registry::Registry reread(temp.registry().location());
    EXPECT_EQ(reread.value(row.used, BaseKey, "Columns")->text(), "4");
    EXPECT_EQ(reread.value(row.used, BaseKey + "\\Fonts", "Font 29")->text(), "Courier New");
    EXPECT_TRUE(reread.keyExists(row.used, "SOFTWARE\\Ferrowick"));
    EXPECT_FALSE(reread.keyExists(row.unused, "SOFTWARE\\Ferrowick"));
    // Both roots are searched for the probe value, since the hive that was tried and not chosen
    // must not keep it either.
    for (const Root root : {Root::LocalMachine, Root::CurrentUser})
        EXPECT_FALSE(reread.value(root, "SOFTWARE\\Ferrowick", "Testing").has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsInOneBatch,
    ::testing::Values(BatchHiveCase{"machine_hive_writable", {}, Root::LocalMachine, Root::CurrentUser},
                      BatchHiveCase{
                          "machine_hive_read_only", {.machineReadOnly = true}, Root::CurrentUser, Root::LocalMachine}),
    qm::testing::RowName{});

TEST(Settings, OutsideABatchAReadSavesNothingAndASaveOnce) {
    qm::testing::TempRegistry temp({.machineReadOnly = true});
    SaveOption(BaseKey, "Columns", "3"); // the first access also makes the probe's key
    // Made after the first save, so that neither that save nor the making of the probe's key is
    // counted.
    qm::testing::SaveCounter counter;
    EXPECT_EQ(ReadOption(BaseKey, "Columns", std::string()), "3");
    EXPECT_EQ(counter.saves(), 0);
    SaveOption(BaseKey, "Columns", "4");
    EXPECT_EQ(counter.saves(), 1);
    // SettingsRoot tells which hive the store settled on; with the machine hive read-only it is
    // the user's.
    EXPECT_EQ(qm::options::SettingsRoot, "HKEY_CURRENT_USER");
    const qm::registry::Registry reread(temp.registry().location());
    EXPECT_EQ(reread.value(Root::CurrentUser, BaseKey, "Columns")->text(), "4");
    EXPECT_FALSE(reread.value(Root::CurrentUser, "SOFTWARE\\Ferrowick", "Testing").has_value());
}

TEST(Settings, ABatchKeepsWhatAnotherProgramSavedMeanwhile) {
    qm::testing::TempRegistry temp;
    // Opened before the batch begins, this registry plays the other program: it writes to the same
    // hive files through an object of its own.
    qm::registry::Registry other(temp.registry().location());
    {
        const SettingsBatch batch;
        SaveOption(BaseKey, "Columns", "3");
        // Both sides write Tab Size: ours is set first, as 4, and theirs follows as 8, but the
        // batch ends after both. The 4 found below shows that the end of the batch decides, while
        // Theirs, which the batch never touched, has to survive its save.
        SaveOption(BaseKey, "Tab Size", "4");
        ASSERT_TRUE(other.setValue(Root::LocalMachine, BaseKey, "Theirs", qm::registry::Value::string("kept")));
        ASSERT_TRUE(other.setValue(Root::LocalMachine, BaseKey, "Tab Size", qm::registry::Value::string("8")));
    }
    const qm::registry::Registry reread(temp.registry().location());
    EXPECT_EQ(reread.value(Root::LocalMachine, BaseKey, "Theirs")->text(), "kept");
    EXPECT_EQ(reread.value(Root::LocalMachine, BaseKey, "Columns")->text(), "3");
    EXPECT_EQ(reread.value(Root::LocalMachine, BaseKey, "Tab Size")->text(), "4"); // written last, ours
}

} // namespace

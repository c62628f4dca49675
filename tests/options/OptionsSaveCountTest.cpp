// A whole load or save of the options as one read and at most one save of the settings hive,
// with everything a caller sees as before: the saved values, no probe value left, and what
// another program saved in between kept.

#include "options/OptionModel.h"

#include "../catalogue/TempRegistry.h"
#include "ReportLog.h"
#include "SaveCounter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qm::options::clsOptions;
using qm::registry::Root;
using qm::registry::Value;

const std::string BaseKey = "Software\\Ferrowick\\Quillmark";

TEST(OptionsInOneSave, LoadAndSaveSaveOnceAtMostAndKeepAnotherProgramsValues) {
    qm::testing::TempRegistry temp;
    qm::testing::ReportLog log;
    qm::testing::SaveCounter counter;
    clsOptions options;

    options.LoadOptions(); // the probe's key is made once
    EXPECT_LE(counter.saves(), 1);
    counter.reset();
    options.LoadOptions();
    EXPECT_EQ(counter.saves(), 0);

    options.SaveOptions(); // every option written, in one save
    EXPECT_EQ(counter.saves(), 1);
    counter.reset();
    options.SaveOptions();
    EXPECT_EQ(counter.saves(), 0);

    qm::registry::Registry other(temp.registry().location());
    ASSERT_TRUE(other.setValue(Root::LocalMachine, BaseKey + "\\Elsewhere", "Theirs", Value::string("kept")));
    counter.reset();
    options.Columns = 3;
    options.SaveOptions();
    EXPECT_EQ(counter.saves(), 1);

    const qm::registry::Registry reread(temp.registry().location());
    EXPECT_EQ(reread.value(Root::LocalMachine, BaseKey, "Columns")->text(), "3");
    EXPECT_EQ(reread.value(Root::LocalMachine, BaseKey + "\\Elsewhere", "Theirs")->text(), "kept");
    EXPECT_FALSE(reread.value(Root::LocalMachine, "SOFTWARE\\Ferrowick", "Testing").has_value());
    EXPECT_FALSE(reread.keyExists(Root::CurrentUser, "SOFTWARE\\Ferrowick"));

    clsOptions loaded;
    loaded.LoadOptions();
    EXPECT_EQ(loaded.Columns, 3);
    EXPECT_TRUE(log.reports.empty());
}

} // namespace

// Batches: the writes of one operation are one save of each hive, none when they cancel out,
// merged with what other programs saved meanwhile; reads within the batch see its writes.

#include "RegistryTestSupport.h"
#include "SaveCounter.h"

#include "qm/registry/HiveFile.h"
#include "qm/registry/Registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::registry {
namespace {

using test::readBytes;
using test::TempFolder;

// Saves are counted, and a failure made for one test is turned off after it.
class SaveCounter : public qm::testing::SaveCounter {
public:
    // As a destructor this also runs when an ASSERT leaves the test early, so the setting, which
    // belongs to no one Registry, can't reach the next test.
    ~SaveCounter() { HiveFile::failSavesAfterBytesForTesting(-1); }
};

// Each test starts with one value saved in both hives. Those writes are made outside a batch and
// before the test creates its counter, so they don't show in its count.
class RegistryBatch : public ::testing::Test {
protected:
    RegistryBatch() : location_(test::locationIn(folder_.path())), registry_(location_) {
        registry_.setProblemHandler([this](const std::string &message) { problems_.push_back(message); });
        EXPECT_TRUE(registry_.setValue(Root::CurrentUser, "Software\\App", "Kept", Value::string("before")));
        EXPECT_TRUE(registry_.setValue(Root::LocalMachine, "Software\\App", "Kept", Value::string("before")));
    }

    // The order matters: the location is built from the folder and the registry from the location,
    // and the folder must outlive both.
    TempFolder folder_;
    RegistryLocation location_;
    Registry registry_;
    std::vector<std::string> problems_;
};

TEST_F(RegistryBatch, ManyWritesAreOneSaveOfEachHiveAndReadsSeeThem) {
    // Created outside the batch's scope, so it still counts a save made when the batch ends.
    const SaveCounter counter;
    {
        Registry::Batch batch(registry_);
        for (int i = 0; i < 20; ++i) {
            const std::string name = "V" + std::to_string(i);
            EXPECT_TRUE(registry_.setValue(Root::CurrentUser, "Software\\App\\Many", name, Value::dword(1)));
            EXPECT_EQ(registry_.value(Root::CurrentUser, "Software\\App\\Many", name), Value::dword(1));
        }
        EXPECT_TRUE(registry_.deleteValue(Root::CurrentUser, "Software\\App", "Kept"));
        EXPECT_FALSE(registry_.value(Root::CurrentUser, "Software\\App", "Kept"));
        EXPECT_TRUE(registry_.createKey(Root::LocalMachine, "Software\\App\\Empty"));
        // Refused because Many, which exists only in the batch so far, is a subkey. Many itself
        // has values but no subkeys, so the next call deletes it together with its 20 values.
        EXPECT_EQ(registry_.deleteKey(Root::CurrentUser, "Software\\App"), Registry::DeleteResult::HasSubkeys);
        EXPECT_EQ(registry_.deleteKey(Root::CurrentUser, "Software\\App\\Many"), Registry::DeleteResult::Deleted);
        EXPECT_FALSE(registry_.keyExists(Root::CurrentUser, "Software\\App\\Many"));
        // Brings the deleted key back with this one value. The earlier V0 to V19 must not return
        // with it, which V3 stands for below.
        EXPECT_TRUE(registry_.setValue(Root::CurrentUser, "Software\\App\\Many", "Again", Value::dword(2)));
        EXPECT_EQ(counter.saves(), 0);
        EXPECT_TRUE(batch.commit());
    }
    // One save for the user hive and one for the machine hive. The batch's end, after the explicit
    // commit, adds none.
    EXPECT_EQ(counter.saves(), 2);

    // A second Registry on the same location shows what reached the files, not what the first one
    // remembers.
    const Registry reread(location_);
    EXPECT_EQ(reread.value(Root::CurrentUser, "Software\\App\\Many", "Again"), Value::dword(2));
    EXPECT_FALSE(reread.value(Root::CurrentUser, "Software\\App\\Many", "V3"));
    EXPECT_FALSE(reread.value(Root::CurrentUser, "Software\\App", "Kept"));
    EXPECT_TRUE(reread.keyExists(Root::LocalMachine, "Software\\App\\Empty"));
    EXPECT_TRUE(problems_.empty());
}

TEST_F(RegistryBatch, WritesThatCancelOutSaveNothing) {
    const auto userBefore = readBytes(location_.userHive);
    const SaveCounter counter;
    {
        const Registry::Batch batch(registry_);
        // As the settings store probes a root: write a value, delete it again.
        for (int i = 0; i < 10; ++i) {
            EXPECT_TRUE(
                registry_.setValue(Root::CurrentUser, "Software\\App", "Testing", Value::string("Testing", false)));
            EXPECT_TRUE(registry_.deleteValue(Root::CurrentUser, "Software\\App", "Testing"));
        }
        // Writing the value already there is no change either, so 21 calls leave nothing to save.
        EXPECT_TRUE(registry_.setValue(Root::CurrentUser, "Software\\App", "Kept", Value::string("before")));
    }
    EXPECT_EQ(counter.saves(), 0);
    EXPECT_EQ(readBytes(location_.userHive), userBefore);
}

TEST_F(RegistryBatch, WhatAnotherProgramSavedMeanwhileIsKept) {
    Registry other(location_);
    {
        const Registry::Batch batch(registry_);
        EXPECT_TRUE(registry_.setValue(Root::CurrentUser, "Software\\App", "Ours", Value::dword(1)));
        // The other registry has no batch, so this is saved at once, while Ours is still waiting.
        ASSERT_TRUE(other.setValue(Root::CurrentUser, "Software\\App", "Theirs", Value::dword(2)));
        ASSERT_TRUE(other.setValue(Root::CurrentUser, "Software\\App", "Kept", Value::string("changed by them")));
    }
    // All three values are in one key, so the merge has to work value by value: saving the whole
    // key as the batch first saw it would lose Theirs and put back the old Kept.
    const Registry reread(location_);
    EXPECT_EQ(reread.value(Root::CurrentUser, "Software\\App", "Ours"), Value::dword(1));
    EXPECT_EQ(reread.value(Root::CurrentUser, "Software\\App", "Theirs"), Value::dword(2));
    EXPECT_EQ(reread.value(Root::CurrentUser, "Software\\App", "Kept"), Value::string("changed by them"));
    EXPECT_EQ(registry_.value(Root::CurrentUser, "Software\\App", "Theirs"), Value::dword(2));
}

TEST_F(RegistryBatch, AFailedSaveIsReportedAndTheFileStaysAsItWas) {
    const auto userBefore = readBytes(location_.userHive);
    const SaveCounter counter;
    Registry::Batch batch(registry_);
    EXPECT_TRUE(registry_.setValue(Root::CurrentUser, "Software\\App", "Lost", Value::dword(1)));
    // Set after the write, which only went into the batch and so succeeded; the next save is the
    // one that breaks off.
    HiveFile::failSavesAfterBytesForTesting(10);
    // Committed by hand because the result is needed, and a batch that just goes out of scope
    // can't return one.
    EXPECT_FALSE(batch.commit());
    ASSERT_EQ(problems_.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the cause after it open.
    EXPECT_EQ(problems_[0].rfind(location_.userHive.string() + ": could not be saved: ", 0), 0u) << problems_[0];
    EXPECT_EQ(readBytes(location_.userHive), userBefore);
    // The batch is still open here, yet the failed commit has dropped its write, so reads agree
    // with the file again.
    EXPECT_FALSE(registry_.value(Root::CurrentUser, "Software\\App", "Lost"));
}

TEST_F(RegistryBatch, AnInnerBatchSavesWithTheOuterOne) {
    const SaveCounter counter;
    {
        const Registry::Batch outer(registry_);
        {
            const Registry::Batch inner(registry_);
            EXPECT_TRUE(registry_.setValue(Root::CurrentUser, "Software\\App", "Inner", Value::dword(1)));
        }
        // The end of the inner batch saves nothing; its write waits for the outer one.
        EXPECT_EQ(counter.saves(), 0);
        EXPECT_TRUE(registry_.setValue(Root::CurrentUser, "Software\\App", "Outer", Value::dword(2)));
    }
    EXPECT_EQ(counter.saves(), 1);
    const Registry reread(location_);
    EXPECT_EQ(reread.value(Root::CurrentUser, "Software\\App", "Inner"), Value::dword(1));
    EXPECT_EQ(reread.value(Root::CurrentUser, "Software\\App", "Outer"), Value::dword(2));
}

TEST_F(RegistryBatch, AnUpdateReplacesAWholeSubtreeInOneSave) {
    // Written before the counter exists, so its own save isn't counted.
    ASSERT_TRUE(registry_.setValue(Root::CurrentUser, "Software\\App\\Tree\\Old", "", Value::dword(1)));
    const SaveCounter counter;
    EXPECT_TRUE(registry_.update(Root::CurrentUser, [](Key &user) {
        auto tree = std::make_unique<Key>("Tree");
        tree->create("New").setValue("", Value::dword(2));
        // Puts the new Tree in place of the existing one instead of merging them, so Old
        // disappears along with its value.
        user.create("Software\\App").setSubkey(std::move(tree));
        return true;
    }));
    EXPECT_FALSE(registry_.update(Root::CurrentUser, [](Key &) { return false; }));
    // The one save is from the first update; the second answered false and saved nothing.
    EXPECT_EQ(counter.saves(), 1);
    const Registry reread(location_);
    EXPECT_EQ(reread.subkeys(Root::CurrentUser, "Software\\App\\Tree"), std::vector<std::string>{"New"});
}

TEST_F(RegistryBatch, AnUpdateThatSaysNoLeavesNoKeyBehind) {
    const auto userBefore = readBytes(location_.userHive);
    const SaveCounter counter;
    {
        const Registry::Batch batch(registry_);
        // HKEY_CLASSES_ROOT's writes go to the user's Software\Classes, which does not exist yet.
        EXPECT_FALSE(registry_.update(Root::ClassesRoot, [](Key &) { return false; }));
        // Asked within the batch, so a key made just to have something to hand to the callback
        // would be seen here.
        EXPECT_FALSE(registry_.keyExists(Root::CurrentUser, "Software\\Classes"));
        EXPECT_TRUE(registry_.update(Root::ClassesRoot, [](Key &classes) {
            classes.create("TypeLib");
            return true;
        }));
    }
    // Only the accepted update counts. It creates Software\Classes on the way to TypeLib, so the
    // refusal before it did not block the path.
    EXPECT_EQ(counter.saves(), 1);
    EXPECT_TRUE(registry_.keyExists(Root::CurrentUser, "Software\\Classes\\TypeLib"));
    EXPECT_NE(readBytes(location_.userHive), userBefore);
}

} // namespace
} // namespace qm::registry

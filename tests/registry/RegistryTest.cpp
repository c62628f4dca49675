/*
 * Checks the registry as its callers see it: lookups through the merged classes root, deletions,
 * refused writes, root names, and the places where the hives are kept. The classes root has no
 * store of its own; reads go through the user hive, the machine hive and then the Wine prefix's
 * user and machine parts, while writes land under Software\Classes in the user hive. Most cases
 * are table rows whose name field labels them in the output. Tests that touch files work in a
 * temporary folder, and several open a second Registry there to prove that a result came from disk
 * and not from memory.
 */
#include "RegistryTestSupport.h"

#include "qm/registry/Registry.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace qm::registry {
namespace {

using test::RowName;
using test::TempFolder;

// Registered in both of our hives and in the Wine prefix, so it shows which layer wins.
constexpr const char *kGauge = "CLSID\\{7A3E9D10-5B2C-4F6A-8E47-1C9D0B3A5E01}";
// The fixture never sets this class, so whatever is found under it comes from the Wine prefix.
constexpr const char *kSheet = "CLSID\\{7A3E9D10-5B2C-4F6A-8E47-1C9D0B3A5E02}";

// Our two hives over the fake Wine prefix, each layer holding something the others hide.
class ClassesRoot : public testing::Test {
protected:
    // Fills the two hives so that they overlap with each other and with the prefix. Some keys are
    // spelled differently on purpose, "clsid" and "typelib", since layers must merge without
    // regard to case.
    ClassesRoot() : registry(test::locationIn(folder.path(), test::kFixtures / "wine-prefix")) {
        registry.setProblemHandler([this](const std::string &message) { problems.push_back(message); });
        const auto set = [this](Root root, const std::string &path, const std::string &name, const std::string &text) {
            EXPECT_TRUE(registry.setValue(root, path, name, Value::string(text, false))) << path;
        };
        set(Root::CurrentUser, std::string("Software\\Classes\\") + kGauge, "", "User Gauge");
        set(Root::LocalMachine, std::string("Software\\Classes\\") + kGauge, "", "Machine Gauge");
        set(Root::LocalMachine, std::string("Software\\Classes\\") + kGauge + "\\Version", "", "2.0");
        set(Root::CurrentUser, "Software\\Classes\\CLSID\\{00000000-0000-0000-0000-0000000000AA}", "", "Ours");
        set(Root::LocalMachine, "Software\\Classes\\clsid\\{FFFFFFFF-0000-0000-0000-000000000000}", "", "Machine only");
        set(Root::CurrentUser, "Software\\Classes\\typelib\\{5F1B7C20-3A4D-4E8B-9C61-2D7E0A4B1C01}\\3.0", "",
            "User version");
    }
    // Makes every test on this fixture also check that nothing was reported while it ran.
    ~ClassesRoot() override { EXPECT_EQ(problems, std::vector<std::string>{}); }

    // Has to stay declared above registry: members are initialised in this order and registry is
    // built from folder.path(). Destruction runs in reverse, so the folder outlives the registry.
    TempFolder folder;
    Registry registry;
    std::vector<std::string> problems;
};

struct Lookup {
    const char *name;
    std::string path;
    const char *valueName;
    // nullopt means that no layer may supply the value.
    std::optional<std::string> text;
};

void PrintTo(const Lookup &row, std::ostream *os) { *os << row.name; }

class ClassesRootValues : public ClassesRoot, public testing::WithParamInterface<Lookup> {};

TEST_P(ClassesRootValues, ComeFromTheFirstLayerThatHasThem) {
    const auto value = registry.value(Root::ClassesRoot, GetParam().path, GetParam().valueName);
    EXPECT_EQ(value ? value->text() : std::nullopt, GetParam().text);
}

// The search goes on for each value, not for each key. InprocServer32 of the gauge is found first
// in Wine's user part, which supplies the path; that key has no "threadingmodel", so the lookup
// continues and takes "Apartment" from Wine's machine part. "2.0" is reached in the same way,
// because the user hive has the gauge but not its Version key.
INSTANTIATE_TEST_SUITE_P(
    Registry, ClassesRootValues,
    testing::Values(Lookup{"user hive over machine hive and wine", kGauge, "", "User Gauge"},
                    Lookup{"machine hive over wine", std::string(kGauge) + "\\Version", "", "2.0"},
                    Lookup{"wine user over wine machine", std::string(kGauge) + "\\InprocServer32", "",
                           "C:\\users\\quill\\qmgauge-user.ocx"},
                    Lookup{"lower layer fills a value the upper key lacks", std::string(kGauge) + "\\InprocServer32",
                           "threadingmodel", "Apartment"},
                    Lookup{"only wine machine", "TypeLib\\{5F1B7C20-3A4D-4E8B-9C61-2D7E0A4B1C01}\\1.0", "",
                           "Quillmark Sample Library"},
                    Lookup{"only our user hive", "CLSID\\{00000000-0000-0000-0000-0000000000AA}", "", "Ours"},
                    Lookup{"wine keys outside the classes are not classes", "Wine\\Quillmark", "NotAClass",
                           std::nullopt},
                    Lookup{"missing value", kSheet, "Missing", std::nullopt}),
    RowName{});

TEST_F(ClassesRoot, SubkeysAreTheUnionInRegistryOrder) {
    // The five names come from different layers: the first from the user hive, the last from the
    // machine hive under "clsid", and those ending in 02 and 03 from the Wine prefix. The one
    // ending in 01 is in several layers and must appear once.
    EXPECT_EQ(
        registry.subkeys(Root::ClassesRoot, "CLSID"),
        (std::vector<std::string>{"{00000000-0000-0000-0000-0000000000AA}", "{7A3E9D10-5B2C-4F6A-8E47-1C9D0B3A5E01}",
                                  "{7A3E9D10-5B2C-4F6A-8E47-1C9D0B3A5E02}", "{7A3E9D10-5B2C-4F6A-8E47-1C9D0B3A5E03}",
                                  "{FFFFFFFF-0000-0000-0000-000000000000}"}));
    // One name for a key every layer spells its own way: the first layer's spelling.
    EXPECT_EQ(registry.subkeys(Root::ClassesRoot, ""), (std::vector<std::string>{"CLSID", "typelib"}));
    // "3.0" was added by the fixture under "typelib" and "1.0" comes from Wine, so the merge also
    // works below a key whose layers differ in case.
    EXPECT_EQ(registry.subkeys(Root::ClassesRoot, "TypeLib\\{5F1B7C20-3A4D-4E8B-9C61-2D7E0A4B1C01}"),
              (std::vector<std::string>{"1.0", "3.0"}));
    EXPECT_EQ(registry.subkeys(Root::ClassesRoot, "TypeLib\\{5F1B7C20-3A4D-4E8B-9C61-2D7E0A4B1C01}\\1.0"),
              (std::vector<std::string>{"0", "FLAGS", "HELPDIR"}));
    // A key that no layer has gives nullopt, which differs from the empty list of a key without
    // subkeys.
    EXPECT_EQ(registry.subkeys(Root::ClassesRoot, "CLSID\\{Missing}"), std::nullopt);
    EXPECT_TRUE(registry.keyExists(Root::ClassesRoot, std::string(kGauge) + "\\control"));
}

TEST_F(ClassesRoot, WritesGoToTheUsersClasses) {
    ASSERT_TRUE(registry.setValue(Root::ClassesRoot, "CLSID\\{New}", "", Value::string("Written")));
    ASSERT_TRUE(registry.createKey(Root::ClassesRoot, "CLSID\\{New}\\Control"));
    EXPECT_EQ(registry.value(Root::CurrentUser, "Software\\Classes\\CLSID\\{New}", ""), Value::string("Written"));
    EXPECT_TRUE(registry.keyExists(Root::CurrentUser, "Software\\Classes\\CLSID\\{New}\\Control"));
    EXPECT_FALSE(registry.keyExists(Root::LocalMachine, "Software\\Classes\\CLSID\\{New}"));
    // Removes the user's default value only, which uncovers the machine hive's value beneath it.
    // Deleting through the classes root can therefore change what is read instead of making it
    // disappear.
    EXPECT_TRUE(registry.deleteValue(Root::ClassesRoot, kGauge, ""));
    EXPECT_EQ(registry.value(Root::ClassesRoot, kGauge, "")->text(), "Machine Gauge");
    // Only the user's classes are written: what the machine or Wine registered stays.
    EXPECT_FALSE(registry.deleteValue(Root::ClassesRoot, kSheet, "Flags"));
    EXPECT_TRUE(registry.value(Root::ClassesRoot, kSheet, "Flags"));
}

// ---- Deleting keys ----

struct Deletion {
    const char *name;
    Root root;
    std::string path;
    // Kept apart from existsAfter because a result other than Deleted doesn't tell whether the key
    // is there: it is absent after NotFound and present after Denied or HasSubkeys.
    Registry::DeleteResult result;
    bool existsAfter;
};

void PrintTo(const Deletion &row, std::ostream *os) { *os << row.name; }

class DeleteKey : public testing::TestWithParam<Deletion> {};

TEST_P(DeleteKey, RefusesKeysWithSubkeys) {
    const TempFolder folder;
    RegistryLocation location = test::locationIn(folder.path(), test::kFixtures / "wine-prefix");
    {
        Registry writer(location);
        // Both hives get the same keys, so the refusal in the machine hive is due to its read-only
        // flag and not to a missing key.
        for (const Root root : {Root::CurrentUser, Root::LocalMachine}) {
            ASSERT_TRUE(writer.createKey(root, "Software\\Q\\Leaf"));
            ASSERT_TRUE(writer.createKey(root, "Software\\Q\\Branch\\Twig"));
        }
        ASSERT_TRUE(writer.createKey(Root::ClassesRoot, "CLSID\\{Ours}"));
    }
    // Set only after the setup, which had to write to the machine hive; the registry built next
    // takes the changed location.
    location.machineReadOnly = true;
    Registry registry(location);
    EXPECT_EQ(registry.deleteKey(GetParam().root, GetParam().path), GetParam().result);
    EXPECT_EQ(registry.keyExists(GetParam().root, GetParam().path), GetParam().existsAfter);
    // A new registry reads the files again, which proves that a deletion was saved and that a
    // refusal changed nothing on disk.
    EXPECT_EQ(Registry(location).keyExists(GetParam().root, GetParam().path), GetParam().existsAfter);
}

using Result = Registry::DeleteResult;

// "leaf" is deleted although it was created as "Leaf", so the match ignores case. The empty path
// is Denied rather than HasSubkeys, because a root can't be deleted whatever it holds. The Wine
// class is Denied rather than NotFound since it can be read but isn't in the user's classes. Under
// Root::Users the key simply doesn't exist, so the answer is NotFound although that root takes no
// writes.
INSTANTIATE_TEST_SUITE_P(
    Registry, DeleteKey,
    testing::Values(Deletion{"leaf key", Root::CurrentUser, "Software\\Q\\leaf", Result::Deleted, false},
                    Deletion{"key with subkeys", Root::CurrentUser, "Software\\Q\\Branch", Result::HasSubkeys, true},
                    Deletion{"missing key", Root::CurrentUser, "Software\\Q\\None", Result::NotFound, false},
                    Deletion{"a root", Root::CurrentUser, "", Result::Denied, true},
                    Deletion{"read-only machine hive", Root::LocalMachine, "Software\\Q\\Leaf", Result::Denied, true},
                    Deletion{"class of the user", Root::ClassesRoot, "CLSID\\{Ours}", Result::Deleted, false},
                    Deletion{"class only wine registered", Root::ClassesRoot, std::string(kSheet) + "\\InprocServer32",
                             Result::Denied, true},
                    Deletion{"root without a hive", Root::Users, "Software", Result::NotFound, false}),
    RowName{});

// ---- Writability ----

TEST(Registry, ReadOnlyMachineHiveRefusesWritesWhileTheUsersWork) {
    const TempFolder folder;
    RegistryLocation location = test::locationIn(folder.path());
    location.machineReadOnly = true;
    Registry registry(location);
    EXPECT_FALSE(registry.isWritable(Root::LocalMachine));
    EXPECT_FALSE(registry.createKey(Root::LocalMachine, "Software\\Ferrowick"));
    EXPECT_FALSE(registry.setValue(Root::LocalMachine, "Software\\Ferrowick", "V", Value::string("x")));
    EXPECT_FALSE(registry.deleteValue(Root::LocalMachine, "Software\\Ferrowick", "V"));
    // The refused calls must not even create an empty machine hive.
    EXPECT_FALSE(std::filesystem::exists(location.machineHive));

    EXPECT_TRUE(registry.isWritable(Root::CurrentUser));
    // Follows from the user hive alone, since writes to the classes root go there; the read-only
    // machine hive has no say.
    EXPECT_TRUE(registry.isWritable(Root::ClassesRoot));
    EXPECT_TRUE(registry.setValue(Root::CurrentUser, "Software\\Ferrowick", "V", Value::string("x")));
    EXPECT_EQ(registry.value(Root::CurrentUser, "software\\ferrowick", "v"), Value::string("x"));
}

// A user hive that is a link is saved where the link leads, so that is where a refusal looks and
// what it names: a call that cannot register says why. (A file where the target's folder should
// be refuses even root, who may write any file.)
TEST(Registry, WriteRefusalNamesWhereALinkedHiveLeadsAndWhy) {
    const TempFolder folder;
    // A regular file takes the place of the folder that the link's target would need, so the hive
    // can't be created there.
    std::ofstream(folder / "plain") << "a file where a folder should be\n";
    RegistryLocation location = test::locationIn(folder.path());
    // The target doesn't exist, which a symbolic link permits.
    std::filesystem::create_symlink(folder / "plain" / "hive.reg", location.userHive);
    const Registry registry(location);
    EXPECT_FALSE(registry.isWritable(Root::CurrentUser));
    // The text names the link, then its target, then the folder that stands in the way, so a user
    // can see which of the three to look at.
    EXPECT_EQ(registry.writeRefusal(Root::CurrentUser),
              location.userHive.string() + " (a link to " + (folder / "plain" / "hive.reg").string() +
                  "): its folder " + (folder / "plain").string() + ": Permission denied");
    // nullopt means that writing is not refused; the broken link of the user hive must not affect
    // the machine hive.
    EXPECT_EQ(registry.writeRefusal(Root::LocalMachine), std::nullopt);
}

TEST(Registry, HiveFolderIsCreatedOnFirstWrite) {
    const TempFolder folder;
    const RegistryLocation location = test::locationIn(folder / "not" / "yet");
    Registry registry(location);
    // Neither "not" nor "yet" exists so far, and the answer must still be yes, because the first
    // write creates them. Until then the absent hive reads as an empty one.
    EXPECT_TRUE(registry.isWritable(Root::CurrentUser));
    EXPECT_FALSE(registry.keyExists(Root::CurrentUser, "Software"));
    EXPECT_TRUE(registry.setValue(Root::CurrentUser, "Software\\Q", "V", Value::dword(1)));
    EXPECT_TRUE(std::filesystem::exists(location.userHive));
}

TEST(Registry, RegistryOrderAndCaseSurviveTheFile) {
    const TempFolder folder;
    const RegistryLocation location = test::locationIn(folder.path());
    {
        Registry registry(location);
        // Created out of order, so the sorted list expected below can't be a mere echo of the
        // order of creation.
        for (const char *name : {"HELPDIR", "win32", "FLAGS", "0"})
            ASSERT_TRUE(registry.createKey(Root::CurrentUser, std::string("Software\\Lib\\1.0\\") + name));
        ASSERT_TRUE(registry.setValue(Root::CurrentUser, "Software\\Lib\\1.0\\FLAGS", "", Value::string("0")));
    }
    const Registry registry(location);
    // The path is spelled differently from the one used to create it, while the names that come
    // back keep their original case.
    EXPECT_EQ(registry.subkeys(Root::CurrentUser, "SOFTWARE\\lib\\1.0"),
              (std::vector<std::string>{"0", "FLAGS", "HELPDIR", "win32"}));
    EXPECT_TRUE(registry.keyExists(Root::CurrentUser, "software\\LIB\\1.0\\Win32"));
    EXPECT_EQ(registry.value(Root::CurrentUser, "Software\\Lib\\1.0\\flags", ""), Value::string("0"));
}

// ---- The roots without a hive, and root names ----

class RootsWithoutAHive : public testing::TestWithParam<Root> {};

TEST_P(RootsWithoutAHive, ExistEmptyAndRefuseWrites) {
    const TempFolder folder;
    Registry registry(test::locationIn(folder.path()));
    EXPECT_TRUE(registry.keyExists(GetParam(), ""));
    // An empty list and not nullopt: the root itself exists, though nothing can be below it.
    EXPECT_EQ(registry.subkeys(GetParam(), ""), std::vector<std::string>{});
    EXPECT_FALSE(registry.keyExists(GetParam(), "Software"));
    EXPECT_FALSE(registry.isWritable(GetParam()));
    EXPECT_FALSE(registry.createKey(GetParam(), "Software"));
    EXPECT_FALSE(registry.setValue(GetParam(), "Software", "V", Value::dword(1)));
    // Refused writes must leave no trace, not even a lock file.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// The root's own name labels each case. GoogleTest allows only letters, digits and underscores in
// such labels, so a name with any other character would be rejected.
INSTANTIATE_TEST_SUITE_P(Registry, RootsWithoutAHive,
                         testing::Values(Root::Users, Root::CurrentConfig, Root::PerformanceData, Root::DynData),
                         [](const testing::TestParamInfo<Root> &row) { return rootName(row.param); });

struct RootNameCase {
    const char *name;
    const char *text;
    // nullopt marks a text that must not be accepted as a root name.
    std::optional<Root> root;
};

void PrintTo(const RootNameCase &row, std::ostream *os) { *os << row.name; }

class RootNames : public testing::TestWithParam<RootNameCase> {};

TEST_P(RootNames, AreReadWithoutRegardToCase) {
    EXPECT_EQ(rootFromName(GetParam().text), GetParam().root);
    if (GetParam().root) {
        // Whatever the spelling in the row, the name that rootName gives must lead back to the
        // same root.
        EXPECT_EQ(rootFromName(rootName(*GetParam().root)), GetParam().root);
    }
}

// The whole text has to be a root name: the short form "HKCU" and a name followed by a path are
// both turned down, so a caller must split off the path first.
INSTANTIATE_TEST_SUITE_P(Registry, RootNames,
                         testing::Values(RootNameCase{"lower case", "hkey_current_user", Root::CurrentUser},
                                         RootNameCase{"mixed case", "HKEY_Classes_Root", Root::ClassesRoot},
                                         RootNameCase{"machine", "HKEY_LOCAL_MACHINE", Root::LocalMachine},
                                         RootNameCase{"dynamic data", "HKEY_DYN_DATA", Root::DynData},
                                         RootNameCase{"abbreviation", "HKCU", std::nullopt},
                                         RootNameCase{"empty", "", std::nullopt},
                                         RootNameCase{"with a path", "HKEY_USERS\\x", std::nullopt}),
                         RowName{});

// ---- Where the hives live ----

struct Environment {
    const char *name;
    // nullopt stands for a variable that is not set and "" for one that is set but empty; a row
    // checks that both lead to the same folders.
    std::optional<std::string> registryDir;
    std::optional<std::string> xdgConfigHome;
    std::string home;
    std::string machineHive;
    std::string userHive;
};

void PrintTo(const Environment &row, std::ostream *os) { *os << row.name; }

class HiveLocations : public testing::TestWithParam<Environment> {};

TEST_P(HiveLocations, FollowTheEnvironment) {
    test::ScopedEnvironment environment;
    // All three variables are given for every row, before the location is worked out, so the
    // result doesn't depend on the environment in which the tests run.
    environment.set("QUILLMARK_REGISTRY_DIR", GetParam().registryDir);
    environment.set("XDG_CONFIG_HOME", GetParam().xdgConfigHome);
    environment.set("HOME", GetParam().home);
    const RegistryLocation location = RegistryLocation::fromEnvironment();
    EXPECT_EQ(location.machineHive, GetParam().machineHive);
    EXPECT_EQ(location.userHive, GetParam().userHive);
    EXPECT_FALSE(location.machineReadOnly);
}

// The registry folder wins and moves both hives. Without it the machine hive stays in
// /var/lib/quillmark and only the user hive follows the other variables: "/x/config" gives
// /x/config/quillmark, and without a usable value it is .config/quillmark under HOME. A relative
// XDG_CONFIG_HOME is ignored, as the XDG base directory rules require.
INSTANTIATE_TEST_SUITE_P(
    Registry, HiveLocations,
    testing::Values(
        Environment{"registry folder set", "/srv/reg", "/x/config", "/home/q", "/srv/reg/HKEY_LOCAL_MACHINE.reg",
                    "/srv/reg/HKEY_CURRENT_USER.reg"},
        Environment{"xdg config home", std::nullopt, "/x/config", "/home/q",
                    "/var/lib/quillmark/HKEY_LOCAL_MACHINE.reg", "/x/config/quillmark/HKEY_CURRENT_USER.reg"},
        Environment{"home only", std::nullopt, std::nullopt, "/home/q", "/var/lib/quillmark/HKEY_LOCAL_MACHINE.reg",
                    "/home/q/.config/quillmark/HKEY_CURRENT_USER.reg"},
        Environment{"empty variables count as unset", "", "", "/home/q", "/var/lib/quillmark/HKEY_LOCAL_MACHINE.reg",
                    "/home/q/.config/quillmark/HKEY_CURRENT_USER.reg"},
        Environment{"relative xdg config home is ignored", std::nullopt, "rel/config", "/home/q",
                    "/var/lib/quillmark/HKEY_LOCAL_MACHINE.reg", "/home/q/.config/quillmark/HKEY_CURRENT_USER.reg"}),
    RowName{});

TEST(Registry, ProgramWideInstanceCanBeReplaced) {
    const TempFolder folder;
    auto registry = std::make_unique<Registry>(test::locationIn(folder.path()));
    // Noted before the move, which leaves the unique_ptr empty.
    Registry *expected = registry.get();
    Registry::setInstance(std::move(registry));
    EXPECT_EQ(&Registry::instance(), expected);
    EXPECT_TRUE(Registry::instance().setValue(Root::CurrentUser, "Software\\Q", "V", Value::dword(1)));
    // Takes the instance away while its folder still exists, so no later test works through a
    // registry tied to this test's folder.
    Registry::setInstance(nullptr);
}

} // namespace
} // namespace qm::registry

// Registering and unregistering a type library for this user: each is one whole change of the
// hive, so that a registration killed at any moment loses nothing that was registered before
// and leaves no half of itself.

#include "Registration.h"

#include "qm/registry/HiveFile.h"
#include "qm/registry/Registry.h"

#include "../registry/RegistryTestSupport.h"
#include "CliSupport.h"
#include "RowName.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace qm::cli {
namespace {

namespace fs = std::filesystem;
using qm::registry::Registry;
using qm::registry::RegistryLocation;
using qm::registry::Root;
using qm::registry::test::locationIn;

// Library `number` as registered the `generation`-th time, from a file of that generation: every
// value of a registration tells which registration wrote it.
TypeLibRegistration library(int number, int generation) {
    // The text takes 38 characters and a terminating null, which fits in 40. Library 10 becomes
    // {7E57000A-0000-4000-8000-000000000000}; numbers above 65535 would need a fifth digit and
    // break the GUID form.
    char guid[40];
    std::snprintf(guid, sizeof guid, "{7E57%04X-0000-4000-8000-000000000000}", static_cast<unsigned>(number));
    TypeLibRegistration registration;
    registration.guid = guid;
    registration.version = "1.0";
    registration.name = "Library " + std::to_string(number);
    registration.platform = "win32";
    registration.file = "/libraries/" + std::to_string(generation) + "/library" + std::to_string(number) + ".tlb";
    // FLAGS is where wholeGeneration reads the generation back from, so it must hold exactly this
    // number.
    registration.flags = static_cast<std::uint32_t>(generation);
    registration.helpDir = "/libraries/" + std::to_string(generation);
    return registration;
}

// Reads the default value of a key under the current user. A missing value and a value that has no
// text both come back as "(missing)", so comparisons and messages need no special case.
std::string text(const Registry &registry, const std::string &key) {
    const auto value = registry.value(Root::CurrentUser, key, "");
    return value && value->text() ? *value->text() : "(missing)";
}

// The generation of library `number` that the registry holds whole, or -1 after saying what is
// wrong with it.
int wholeGeneration(const Registry &registry, int number) {
    // Generation 0 is only a placeholder here: the probe is used for its version key, under which
    // every generation of the library is written.
    const TypeLibRegistration probe = library(number, 0);
    const std::string version = probe.versionKey();
    const std::string flags = text(registry, version + "\\FLAGS");
    const int generation = flags == "(missing)" ? -1 : std::stoi(flags);
    // FLAGS names the generation, and the other values must then match it. With flags 3, library 7
    // must have the file /libraries/3/library7.tlb and the help folder /libraries/3; a file from
    // generation 2 beside flags 3 is a mixture and fails.
    const TypeLibRegistration expected = library(number, generation);
    const bool whole = generation >= 0 && text(registry, version) == expected.name &&
                       text(registry, version + "\\0\\win32") == expected.file &&
                       text(registry, version + "\\HELPDIR") == expected.helpDir;
    if (!whole)
        ADD_FAILURE() << "library " << number << " is not whole: name " << text(registry, version) << ", file "
                      << text(registry, version + "\\0\\win32") << ", flags " << flags << ", help folder "
                      << text(registry, version + "\\HELPDIR");
    return whole ? generation : -1;
}

// Lists the files whose names contain ".reg.new-", which a save cut short can leave beside the
// hive.
std::vector<std::string> newFilesIn(const fs::path &folder) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".reg.new-") != std::string::npos)
            names.push_back(entry.path().filename().string());
    return names;
}

// One finished registration, sent through the pipe as raw bytes. Both ends are the same program
// after a fork, so the layout agrees, and a write this small reaches the pipe whole or not at all.
struct Done {
    int number;
    int generation;
};

// All loops share one folder, so each child starts from what the earlier kills left behind. The
// child reports a registration only after writeRegistration has returned; the parent kills it,
// collects the reports, reopens the hive and requires every reported library to be whole and at
// least as new as its report.
TEST(Registration, KilledAtRandomMomentsLosesNoEarlierRegistration) {
    constexpr int kLoops = 50;
    const testing::Scratch scratch;
    const fs::path folder = scratch.file("registry");
    fs::create_directories(folder);
    const RegistryLocation location = locationIn(folder);

    std::map<int, int> registered; // library -> the last generation whose registration returned
    // The fixed seed repeats the same shares on each run, but the point a kill hits still depends
    // on timing.
    std::mt19937 random(1234);
    std::uniform_real_distribution<double> share(0.0, 1.0);
    int killedWithANewFileLeft = 0;
    for (int loop = 0; loop < kLoops; ++loop) {
        int report[2];
        ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // This loop's new library, then every library again, round and round, until killed.
            ::close(report[0]);
            // Set after the fork, so the child works on a registry object of its own and the
            // parent's instance stays as it was.
            Registry::setInstance(std::make_unique<Registry>(location));
            for (int step = 0;; ++step) {
                // In loop 2 the numbers run 2, 1, 2, 0, 1, 2 and so on: the new library first,
                // then all those known so far.
                const int number = step == 0 ? loop : step % (loop + 1);
                // Generations must rise for the comparison with the last report to mean anything.
                // Loop 2, step 3 gives 2003, above everything from loop 1 as long as a loop makes
                // fewer than 1000 steps.
                const Done done{number, loop * 1000 + step};
                // _exit leaves the forked child without running the exit handlers or the remaining
                // tests it inherited. The parent then sees a normal exit where it requires a death
                // by signal, and fails.
                if (!writeRegistration(library(done.number, done.generation))) ::_exit(1);
                if (::write(report[1], &done, sizeof done) != static_cast<ssize_t>(sizeof done)) ::_exit(1);
            }
        }
        ::close(report[1]);
        // Once the new library is registered, the kill falls at a random moment of the next few
        // registrations, however long one takes on this machine.
        const auto started = std::chrono::steady_clock::now();
        Done done{};
        // Blocks until the first report arrives. The parent has closed its own writing end, so a
        // child that dies early gives end of file here and not an endless wait.
        if (::read(report[0], &done, sizeof done) == static_cast<ssize_t>(sizeof done))
            registered[done.number] = done.generation;
        const auto oneRegistration = std::chrono::steady_clock::now() - started;
        // If the first registration took 10 ms, the wait is somewhere from 0 to just under 30 ms.
        std::this_thread::sleep_for(oneRegistration * share(random) * 3);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed on its own, status " << status;
        // Reports written before the kill are still in the pipe. The child is gone and both
        // writing ends are closed, so the loop stops at end of file; as reports come in order, the
        // last one for a library stands.
        while (::read(report[0], &done, sizeof done) == static_cast<ssize_t>(sizeof done))
            registered[done.number] = done.generation;
        ::close(report[0]);
        // Counted before the hive is reopened, because after the reopening no such file may be
        // left.
        if (!newFilesIn(folder).empty()) ++killedWithANewFileLeft;

        std::vector<std::string> problems;
        Registry reopened(location);
        // Installed before the first read, so that problems found while the hive is being opened
        // are collected too.
        reopened.setProblemHandler([&](const std::string &message) { problems.push_back(message); });
        EXPECT_TRUE(reopened.subkeys(Root::CurrentUser, "")); // the first read opens the hive
        for (const auto &[number, generation] : registered) {
            SCOPED_TRACE("loop " + std::to_string(loop) + ", library " + std::to_string(number));
            // The registration that was killed may have been saved just before the kill.
            EXPECT_GE(wholeGeneration(reopened, number), generation);
        }
        EXPECT_TRUE(problems.empty()) << problems.front();
        EXPECT_EQ(newFilesIn(folder), std::vector<std::string>{}) << "after loop " << loop;
    }
    // Each loop adds one library through its first report, so a loop whose report never came would
    // show here.
    EXPECT_EQ(registered.size(), static_cast<std::size_t>(kLoops));
    // Recorded and not checked, since whether a kill lands in the middle of a save is a matter of
    // chance.
    RecordProperty("KillsThatLeftANewFile", killedWithANewFileLeft);
}

TEST(Registration, ARepeatReplacesTheWholeVersionKeyAndKeepsTheOthers) {
    const testing::Scratch scratch;
    Registry::setInstance(std::make_unique<Registry>(locationIn(scratch.file("registry"))));
    Registry &registry = Registry::instance();
    const TypeLibRegistration first = library(1, 1);
    ASSERT_TRUE(writeRegistration(first));
    // A registration from library() writes no win64 key, so its absence after the repeat shows
    // that the version key was replaced and not merely written over.
    ASSERT_TRUE(registry.setValue(Root::CurrentUser, first.versionKey() + "\\0\\win64", "",
                                  qm::registry::Value::string("/old/64.tlb")));
    // A second version under the same GUID, which the repeat must leave alone.
    ASSERT_TRUE(registry.createKey(Root::CurrentUser, first.guidKey() + "\\2.0\\0\\win32"));

    ASSERT_TRUE(writeRegistration(library(1, 2)));
    EXPECT_EQ(wholeGeneration(registry, 1), 2);
    EXPECT_EQ(registry.subkeys(Root::CurrentUser, first.versionKey() + "\\0"), std::vector<std::string>{"win32"});
    EXPECT_EQ(registry.subkeys(Root::CurrentUser, first.guidKey()), (std::vector<std::string>{"1.0", "2.0"}));
    // The instance is process-wide and points into this test's scratch folder, so it is dropped
    // before the test ends. The reference `registry` must not be used after this.
    Registry::setInstance(nullptr);
}

// One state of the registry before removal and what must be true after it; guidKeyLeft tells
// whether the key above the versions survives.
struct Removal {
    const char *name;
    std::vector<std::string> otherVersions; // registered beside 1.0 of the library
    bool registered;
    RemovalResult expected;
    bool guidKeyLeft;
};

void PrintTo(const Removal &row, std::ostream *os) { *os << row.name; }

class Unregistration : public ::testing::TestWithParam<Removal> {};

TEST_P(Unregistration, RemovesTheVersionAndTheLibraryWithItsLast) {
    const testing::Scratch scratch;
    Registry::setInstance(std::make_unique<Registry>(locationIn(scratch.file("registry"))));
    Registry &registry = Registry::instance();
    const TypeLibRegistration registration = library(7, 1);
    if (GetParam().registered) {
        ASSERT_TRUE(writeRegistration(registration));
    }
    // These are bare keys without values, which is enough to keep the GUID key in use. With "2.0"
    // alone, removing 1.0 reports NotRegistered and the GUID key stays.
    for (const std::string &version : GetParam().otherVersions)
        ASSERT_TRUE(registry.createKey(Root::CurrentUser, registration.guidKey() + "\\" + version));

    EXPECT_EQ(removeRegistration(registration), GetParam().expected);
    EXPECT_FALSE(registry.keyExists(Root::CurrentUser, registration.versionKey()));
    EXPECT_EQ(registry.keyExists(Root::CurrentUser, registration.guidKey()), GetParam().guidKeyLeft);
    // A GUID key that is gone has no list of subkeys; value_or turns that into an empty list,
    // which equals the row's empty otherVersions.
    EXPECT_EQ(registry.subkeys(Root::CurrentUser, registration.guidKey()).value_or(std::vector<std::string>{}),
              GetParam().otherVersions);
    Registry::setInstance(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Registration, Unregistration,
    ::testing::Values(Removal{"the only version", {}, true, RemovalResult::Removed, false},
                      Removal{"beside another version", {"2.0"}, true, RemovalResult::Removed, true},
                      Removal{"never registered", {}, false, RemovalResult::NotRegistered, false},
                      Removal{"only another version registered", {"2.0"}, false, RemovalResult::NotRegistered, true}),
    qm::tests::RowName{});

} // namespace
} // namespace qm::cli

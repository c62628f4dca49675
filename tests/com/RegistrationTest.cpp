// What a component library's register entry writes under HKEY_CLASSES_ROOT, and that its
// unregister entry takes it all away again.

#include "MorvidaEnvironment.h"

#include "qm/com/Com.h"
#include "qm/registry/Registry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <random>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace qm::com {
namespace {

using registry::Registry;
using registry::Root;

// An absent value and a value that holds no text both come back as nullopt, so a comparison with
// an expected string simply fails.
std::optional<std::string> classesText(const std::string &key, const std::string &name = "") {
    const auto value = Registry::instance().value(Root::ClassesRoot, key, name);
    return value ? value->text() : std::nullopt;
}

// One expected registry value; name is only the label printed when the row fails.
struct KeyRow {
    const char *name;
    std::string key;
    std::string valueName;
    std::string expected;
};

constexpr Guid Clsid = guid("{0D7E54A1-5C4B-4F5E-9C11-2B7A00000001}");
constexpr Guid Iid = guid("{0D7E54A1-5C4B-4F5E-9C11-2B7A00000002}");
constexpr Guid Libid = guid("{0D7E54A1-5C4B-4F5E-9C11-2B7A00000003}");

class Registration : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come first: the paths below are built from the folder this call returns.
        folder_ = testing::MorvidaEnvironment::useFreshRegistry();
        typeLib_ = folder_ / "sample.tlb";
        // The content is not a type library, yet registration is expected to succeed with it; the
        // test of the missing file shows that its presence matters.
        std::ofstream(typeLib_) << "stand-in";
        server_.library = folder_ / "libsample.so";
        ClassRegistration cls;
        cls.clsid = Clsid;
        cls.name = "Sample";
        cls.progId = "Sampler.Sample";
        cls.version = "2.10";
        server_.classes.push_back(cls);
        server_.interfaces.push_back({Iid, "_Sample"});
        // The version is given as numbers here, while the class version above is text. The
        // library's 10 is written to the registry as hexadecimal "a", the class's "2.10"
        // unchanged.
        server_.typeLib = TypeLibRegistration{Libid, 2, 10, "Sampler library", typeLib_, 0};
    }
    void TearDown() override {
        testing::MorvidaEnvironment::useEnvironmentRegistry();
        // The overload taking an error code keeps a failed removal from throwing out of the
        // teardown.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::filesystem::path folder_;
    std::filesystem::path typeLib_;
    ServerRegistration server_;
};

TEST_F(Registration, WritesClassProgramInterfaceAndTypeLibraryKeys) {
    ASSERT_EQ(registerServer(Registry::instance(), server_), S_OK);
    const std::string clsid = "CLSID\\" + Clsid.toString();
    // Type library versions are hexadecimal in key names, so 2 and 10 give "2.a".
    const std::string lib = "TypeLib\\" + Libid.toString() + "\\2.a";
    // The class identifier of the Automation marshaler, which works from the type library instead
    // of a proxy built for the interface.
    const std::string psOa = "{00020424-0000-0000-C000-000000000046}";
    const KeyRow rows[] = {
        {"class name", clsid, "", "Sample"},
        {"library path", clsid + "\\InprocServer32", "", server_.library.string()},
        {"threading model", clsid + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {"class program id", clsid + "\\ProgID", "", "Sampler.Sample"},
        {"class type library", clsid + "\\TypeLib", "", Libid.toString()},
        {"class version", clsid + "\\VERSION", "", "2.10"},
        {"program id name", "Sampler.Sample", "", "Sample"},
        {"program id class", "Sampler.Sample\\CLSID", "", Clsid.toString()},
        {"interface name", "Interface\\" + Iid.toString(), "", "_Sample"},
        {"interface marshaler", "Interface\\" + Iid.toString() + "\\ProxyStubClsid32", "", psOa},
        {"interface type library", "Interface\\" + Iid.toString() + "\\TypeLib", "", Libid.toString()},
        {"interface library version", "Interface\\" + Iid.toString() + "\\TypeLib", "Version", "2.a"},
        {"library help string", lib, "", "Sampler library"},
        {"library file", lib + "\\0\\win32", "", typeLib_.string()},
        {"library flags", lib + "\\FLAGS", "", "0"},
        {"library help folder", lib + "\\HELPDIR", "", folder_.string()},
    };
    // A missing value is an empty optional, unequal to any string, so it fails under its label and
    // the remaining rows are still checked.
    for (const KeyRow &row : rows) EXPECT_EQ(classesText(row.key, row.valueName), row.expected) << row.name;
    EXPECT_EQ(clsidFromProgId(Registry::instance(), "Sampler.Sample"), Clsid);
}

TEST_F(Registration, UnregisteringLeavesOtherVersionsOfTheLibrary) {
    ASSERT_EQ(registerServer(Registry::instance(), server_), S_OK);
    // A sibling version under the same library identifier, which server_ does not describe.
    const std::string otherVersion = "TypeLib\\" + Libid.toString() + "\\1.0";
    ASSERT_TRUE(Registry::instance().setValue(Root::ClassesRoot, otherVersion, "", registry::Value::string("old")));

    ASSERT_EQ(unregisterServer(Registry::instance(), server_), S_OK);
    // The explicit std::string gives all elements one type, which the braced list needs for
    // deduction.
    for (const std::string &key : {"CLSID\\" + Clsid.toString(), std::string("Sampler.Sample"),
                                   "Interface\\" + Iid.toString(), "TypeLib\\" + Libid.toString() + "\\2.a"})
        EXPECT_FALSE(Registry::instance().keyExists(Root::ClassesRoot, key)) << key;
    // Removing the whole key of the library identifier, rather than its "2.a" subkey, would fail
    // here.
    EXPECT_EQ(classesText(otherVersion), "old");
    EXPECT_EQ(clsidFromProgId(Registry::instance(), "Sampler.Sample"), std::nullopt);
}

TEST_F(Registration, MissingTypeLibraryFileIsRefusedBeforeAnyKey) {
    std::filesystem::remove(typeLib_);
    EXPECT_EQ(registerServer(Registry::instance(), server_), SELFREG_E_TYPELIB);
    EXPECT_FALSE(Registry::instance().keyExists(Root::ClassesRoot, "CLSID\\" + Clsid.toString()));
}

// A self-registration killed at any moment leaves all of its keys or none: the first start would
// take a part for the whole.
TEST_F(Registration, AKilledSelfRegistrationLeavesAllItsKeysOrNone) {
    // One key from each group that registration writes: class, program identifier, interface and
    // type library.
    const std::vector<std::string> keys = {"CLSID\\" + Clsid.toString() + "\\InprocServer32", "Sampler.Sample\\CLSID",
                                           "Interface\\" + Iid.toString(),
                                           "TypeLib\\" + Libid.toString() + "\\2.a\\0\\win32"};
    const auto hive = registry::RegistryLocation::fromEnvironment().userHive;
    // The fixed seed repeats the same delays in every run, though scheduling still varies where
    // the kill lands.
    std::minstd_rand delays{2027};
    int whole = 0, none = 0;
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE(trial);
        std::error_code ignored;
        // Without this, keys from an earlier trial would be counted as this one's.
        std::filesystem::remove(hive, ignored);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            (void)!::write(ready[1], "!", 1);
            // _exit ends the child without running the exit handlers and test teardown inherited
            // from the parent.
            _exit(changeOwnRegistration(RegistrationChange::Register, [this] { return server_; }) == S_OK ? 0 : 1);
        }
        char mark = 0;
        // Blocks until the child is about to register, so the delay below does not include the
        // time the fork takes.
        ASSERT_EQ(read(ready[0], &mark, 1), 1);
        close(ready[0]);
        close(ready[1]);
        // Between 0 and 2999 microseconds, to spread the kills over different moments of the
        // registration.
        std::this_thread::sleep_for(std::chrono::microseconds(delays() % 3000));
        // A child that has already finished stays a zombie until waitpid, so its pid cannot have
        // passed to another process.
        kill(pid, SIGKILL);
        // The child must be gone before the keys are counted, or it could still be writing.
        waitpid(pid, nullptr, 0);
        std::size_t present = 0;
        for (const std::string &key : keys) present += Registry::instance().keyExists(Root::ClassesRoot, key) ? 1U : 0U;
        // With four keys only 0 or 4 passes; 2 would mean a registration cut in half.
        ASSERT_TRUE(present == 0 || present == keys.size()) << present << " of " << keys.size() << " keys";
        (present == 0 ? none : whole) += 1;
    }
    // The split depends on timing, so both counts are recorded for the report and not asserted.
    RecordProperty("whole", whole);
    RecordProperty("none", none);
}

} // namespace
} // namespace qm::com

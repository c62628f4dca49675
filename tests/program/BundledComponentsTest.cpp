// The first start of the program registers the component libraries it ships when this user has
// not (or has, but to a file that is gone), leaves a working registration alone, and says what
// it did or why it could not.

#include "program/BundledComponents.h"

#include "../catalogue/TempRegistry.h"
#include "EnvVar.h"
#include "RowName.h"

#include "qm/com/SelfRegistration.h"
#include "qm/morvida/Morvida.h"
#include "qm/registry/Registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

namespace qm::program {
namespace {

namespace fs = std::filesystem;
using registry::Registry;
using registry::Root;

const fs::path BuiltMorvida = QM_MORVIDA_LIBRARY;
const std::string ServerKey = "CLSID\\" + morvida::CLSID_ErrorTrace.toString() + "\\InprocServer32";

enum class Before { NotRegistered, RegisteredToAGoneFile, RegisteredToAnExistingFile, CutShort };
// What InprocServer32 names afterwards: the shipped copy, the existing file as before, nothing
// that exists.
enum class After { Bundled, AsBefore, Nothing };

struct FirstStartRow {
    std::string name;
    Before before;
    bool bundledCopyExists;
    After after;
    std::string note; // a text the note on standard error holds; "" for no note at all
    bool failed;
};

std::ostream &operator<<(std::ostream &out, const FirstStartRow &row) { return out << row.name; }

class FirstStart : public ::testing::TestWithParam<FirstStartRow> {
protected:
    std::optional<std::string> registeredServer() const {
        const auto value = Registry::instance().value(Root::ClassesRoot, ServerKey, "");
        return value ? value->text() : std::nullopt;
    }

    // A registry of the test's own, with no Wine prefix under it, as the program's registry: the
    // library's register entry writes there.
    const testing::TempRegistry registry_;
    const fs::path &folder_ = registry_.folder();

private:
    const tests::EnvVar wine_{"WINEPREFIX", (folder_ / "no-wine").c_str()};
};

TEST_P(FirstStart, RegistersTheShippedCopyOnlyWhenNoWorkingRegistrationExists) {
    const FirstStartRow &row = GetParam();
    // Something that exists but is not the shipped copy: this test program will do.
    const fs::path existing = fs::read_symlink("/proc/self/exe");
    // A whole registration, as the library's own entry makes it, then changed as the row says.
    if (row.before != Before::NotRegistered) {
        ASSERT_EQ(com::runRegisterEntry(BuiltMorvida).problem, "");
    }
    if (row.before == Before::RegisteredToAGoneFile || row.before == Before::RegisteredToAnExistingFile) {
        const fs::path server = row.before == Before::RegisteredToAGoneFile ? folder_ / "gone/libmorvida.so" : existing;
        ASSERT_TRUE(
            Registry::instance().setValue(Root::ClassesRoot, ServerKey, "", registry::Value::string(server.string())));
    }
    if (row.before == Before::CutShort) { // as a registration killed before its ProgID was whole
        ASSERT_EQ(Registry::instance().deleteKey(Root::ClassesRoot, std::string(morvida::ProgId) + "\\CLSID"),
                  Registry::DeleteResult::Deleted);
    }
    const fs::path bundled = row.bundledCopyExists ? BuiltMorvida : folder_ / "not-shipped/libmorvida.so";

    std::ostringstream notes;
    const RegistrationOutcome outcome = registerMissingComponents(
        {{"Morvida", morvida::CLSID_ErrorTrace, bundled, {morvida::IID__ErrorTrace}}}, Registry::instance(), notes);

    const std::optional<std::string> server = registeredServer();
    switch (row.after) {
    case After::Bundled: EXPECT_EQ(server, bundled.string()); break;
    case After::AsBefore: EXPECT_EQ(server, existing.string()); break;
    case After::Nothing: EXPECT_FALSE(server && fs::exists(*server)) << server.value_or(""); break;
    }
    if (row.note.empty()) {
        EXPECT_EQ(notes.str(), "");
    } else {
        EXPECT_NE(notes.str().find(row.note), std::string::npos) << notes.str();
    }
    EXPECT_EQ(outcome.failed.size(), row.failed ? 1u : 0u);
    EXPECT_EQ(outcome.registered.size(), row.after == After::Bundled ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Registrations, FirstStart,
    ::testing::Values(
        FirstStartRow{"not registered", Before::NotRegistered, true, After::Bundled,
                      "Quillmark: Morvida was not registered for this user; registered " + BuiltMorvida.string(),
                      false},
        FirstStartRow{"registered to a removed build tree", Before::RegisteredToAGoneFile, true, After::Bundled,
                      "Morvida was not registered for this user", false},
        FirstStartRow{"registered to a library that exists", Before::RegisteredToAnExistingFile, true, After::AsBefore,
                      "", false},
        FirstStartRow{"a registration cut short", Before::CutShort, true, After::Bundled,
                      "Morvida was not registered for this user", false},
        FirstStartRow{"shipped copy missing", Before::NotRegistered, false, After::Nothing,
                      "Quillmark: Morvida is not registered for this user and cannot be: cannot load '", true}),
    tests::RowName());

} // namespace
} // namespace qm::program

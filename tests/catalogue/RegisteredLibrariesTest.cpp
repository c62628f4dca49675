/*
 * Checks that the imports of a type library are resolved through the registry when its file cannot
 * be found any other way. The fixture puts importer.tlb into a temporary folder, empties the
 * search path of the service and adds the registry locator. A test first writes a TypeLib
 * registration, then has parameterType open the importer and follow one parameter's type into the
 * external library. The answer comes back as text, "Library.Type" on success or "unresolved: "
 * with the reason, so both outcomes are compared in the same way.
 */
#include "TempRegistry.h"
#include "catalogue/RegisteredLibraries.h"
#include "catalogue/Regtools.h"

#include <filesystem>

namespace {

using qm::registry::Root;
using qm::registry::Value;

// The importer alone in a folder of its own, with no search path: only the registry can say
// where prototypes.tlb and stdole2.tlb are.
class RegisteredImports : public ::testing::Test {
protected:
    // The importer is copied because its fixture folder also holds prototypes.tlb, which would
    // otherwise lie right beside it.
    RegisteredImports() {
        std::filesystem::copy_file(QM_FIXTURE_DIR "/typelib/importer.tlb", registry.folder() / "importer.tlb");
        service.setSearchPath({});
        service.addLocator(qm::ui::registeredLibraryLocator());
    }

    // The file becomes the default value of TypeLib\guid\version\locale\platform, the key layout
    // COM uses.
    void registerLibrary(const std::string &guid, const std::string &version, const std::string &locale,
                         const std::string &platform, const std::string &file) {
        registry.put(Root::ClassesRoot, "TypeLib\\" + guid + "\\" + version + "\\" + locale + "\\" + platform, "",
                     Value::string(file));
    }

    // Looks only at the first parameter of the member, so a member named here must have one.
    std::string parameterType(const char *member) {
        const auto library = service.OpenLibraryFile((registry.folder() / "importer.tlb").string());
        const auto key = library.SearchKeyOfType("ImporterClass");
        for (const auto &item : library.MembersOfType(key).Items())
            if (item.Name() == member) {
                auto type =
                    library.MemberById(key, item.MemberId(), item.InvokeKinds()).ParameterList().Item(0).ValueType();
                // Only following the reference may fail quietly. A failure to open the importer or
                // find the member's details escapes and fails the test.
                try {
                    return type.ExternalLibrary().Name() + "." + type.TypeInfo()->Name();
                } catch (const qm::Failure &failure) {
                    return "unresolved: " + failure.description();
                }
            }
        return "no member";
    }

    qm::testing::TempRegistry registry;
    qm::typelib::TypeInfoService service;
};

const char *const PrototypesGuid = "{7E570100-0000-4000-8000-000000000000}";

// Each row changes one part of the registration: a newer minor version, another platform or
// another locale must serve as well as the exact match.
TEST_F(RegisteredImports, AreFoundThroughTheirRegistration) {
    const struct {
        const char *name;
        const char *version;
        const char *locale;
        const char *platform;
    } rows[] = {
        {"the version and locale asked for", "1.2", "0", "win32"},
        {"a newer minor version of the same major one", "1.5", "0", "win32"},
        {"a 64-bit registration only", "1.2", "0", "win64"},
        {"the library's own locale", "1.2", "409", "win32"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Written through the classes root but removed below from
        // HKEY_CURRENT_USER\Software\Classes, which is where these writes land.
        registerLibrary(PrototypesGuid, row.version, row.locale, row.platform,
                        QM_FIXTURE_DIR "/typelib/prototypes.tlb");
        EXPECT_EQ(parameterType("Use"), "Prototypes.IWidget");
        // Each row starts from no registration at all.
        ASSERT_TRUE(qm::ui::Regtools::instance().DeleteKey("HKEY_CURRENT_USER", "Software\\Classes\\TypeLib", ""));
    }
}

// The registered file is the right one but stands under another GUID, so this shows that the
// lookup goes by GUID and not by file name.
TEST_F(RegisteredImports, StayUnresolvedWithoutARegistration) {
    registerLibrary("{00000000-0000-0000-0000-000000000001}", "1.0", "0", "win32",
                    QM_FIXTURE_DIR "/typelib/prototypes.tlb");
    // rfind with position 0 can match only at the start, which makes this a test for a prefix.
    EXPECT_EQ(parameterType("Use").rfind("unresolved: the library 'prototypes.tlb'", 0), 0U) << parameterType("Use");
}

TEST_F(RegisteredImports, RegistrationOfAnotherLibraryIsNotTaken) {
    // The registration names the right GUID but the file is another library: the GUID check refuses it.
    registerLibrary(PrototypesGuid, "1.2", "0", "win32", QM_SOURCE_DIR "/data/typelib/stdole2.tlb");
    EXPECT_EQ(parameterType("Use").rfind("unresolved:", 0), 0U);
}

} // namespace

// Creation by class identifier: through the registration to the library's class factory, the
// factory kept for later creations, and a clear failure for every way the class can be missing.

#include "MorvidaEnvironment.h"

#include "qm/com/Com.h"
#include "qm/morvida/Morvida.h"
#include "qm/registry/Registry.h"
#include "qm/shell/Shell.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qm::com {
namespace {

using registry::Registry;
using registry::Root;

// Classes are created through createInstance, which answers with a result and error information,
// and through create, which raises a Failure; both must describe a failure in the same words. The
// failure cases register made-up classes that point to unsuitable libraries, and shellLibrary
// supplies one of these by finding the module that holds a known function. The registry and the
// kept factories are shared by the whole process, so a test that swaps the registry has to put the
// environment's one back.
std::filesystem::path shellLibrary() {
    // Any library of ours without component entries serves; qm_shell is one.
    return modulePath(reinterpret_cast<const void *>(&shell::setOpenHandler));
}

struct FailureRow {
    const char *name;
    Guid clsid;
    std::optional<std::string> library; // InprocServer32; none: the class is not registered at all
    HRESULT result;
    std::string text; // the whole description, or its start when it ends in "..."
};

// An expected text of "abc..." is compared by its first three characters only, which leaves room
// for the loader's own wording after the part that is fixed. If the actual text is shorter than
// that start, the comparison fails as it should.
void expectDescription(const std::string &actual, const std::string &expected, const char *row) {
    if (expected.size() > 3 && expected.ends_with("...")) {
        const std::string start = expected.substr(0, expected.size() - 3);
        EXPECT_EQ(actual.substr(0, start.size()), start) << row;
    } else {
        EXPECT_EQ(actual, expected) << row;
    }
}

TEST(Creation, FailsWithATextNamingTheClassAndTheLibrary) {
    const std::filesystem::path notElf = testing::MorvidaEnvironment::registryFolder() / "notes.so";
    // The temporary stream closes at the end of this statement, so the file is completely written
    // before anything tries to load it.
    std::ofstream(notElf) << "not a library";
    const std::string morvida = testing::MorvidaEnvironment::libraryPath().string();
    const std::string shell = shellLibrary().string();
    const FailureRow rows[] = {
        {"not registered", guid("{7C3A1B90-0000-4000-8000-000000000001}"), std::nullopt, REGDB_E_CLASSNOTREG,
         "Class {7C3A1B90-0000-4000-8000-000000000001} (Test.Class) is not registered"},
        {"library missing", guid("{7C3A1B90-0000-4000-8000-000000000002}"), "/nonexistent/libnothing.so",
         CO_E_DLLNOTFOUND,
         "Class {7C3A1B90-0000-4000-8000-000000000002} (Test.Class) cannot be created: cannot load "
         "'/nonexistent/libnothing.so': /nonexistent/libnothing.so: cannot open shared object file: No such file or "
         "directory"},
        {"not a library", guid("{7C3A1B90-0000-4000-8000-000000000003}"), notElf.string(), CO_E_ERRORINDLL,
         "Class {7C3A1B90-0000-4000-8000-000000000003} (Test.Class) cannot be created: cannot load '" +
             notElf.string() + "': ..."},
        {"library without entries", guid("{7C3A1B90-0000-4000-8000-000000000004}"), shell, CO_E_ERRORINDLL,
         "Class {7C3A1B90-0000-4000-8000-000000000004} (Test.Class) cannot be created: '" + shell +
             "' has no DllGetClassObject"},
        {"library serving other classes", guid("{7C3A1B90-0000-4000-8000-000000000005}"), morvida,
         CLASS_E_CLASSNOTAVAILABLE,
         "Class {7C3A1B90-0000-4000-8000-000000000005} (Test.Class) cannot be created: '" + morvida +
             "' does not serve it (0x80040111)"},
    };
    for (const FailureRow &row : rows) {
        if (row.library) {
            // Each row has a class identifier of its own, so a key written for one row cannot
            // serve another. The row without a library skips this and stays unregistered.
            ASSERT_TRUE(Registry::instance().setValue(Root::ClassesRoot,
                                                      "CLSID\\" + row.clsid.toString() + "\\InprocServer32", "",
                                                      registry::Value::string(*row.library)));
        }
        // Starts as a non-null value so that the check below proves the failing call itself set
        // the pointer to null.
        void *object = reinterpret_cast<void *>(1);
        EXPECT_EQ(createInstance(row.clsid, IID_IUnknown, &object, "Test.Class"), row.result) << row.name;
        EXPECT_EQ(object, nullptr) << row.name;
        const std::optional<ExceptionInfo> info = takeErrorInfo();
        // The description is read through info on the next line, so a failure without error
        // information must end the test here.
        ASSERT_TRUE(info.has_value()) << row.name;
        expectDescription(info->description, row.text, row.name);

        try {
            create<IUnknown>(row.clsid, IID_IUnknown, "Test.Class");
            // Reached only if create returns, which would mean that the failure was not raised.
            ADD_FAILURE() << row.name << ": no failure raised";
        } catch (const Failure &failure) {
            expectDescription(failure.description(), row.text, row.name);
        }
    }
}

TEST(Creation, NamesTheClassByItsRegisteredProgramIdWhenNoneIsGiven) {
    const Guid clsid = guid("{7C3A1B90-0000-4000-8000-000000000006}");
    const std::string key = "CLSID\\" + clsid.toString();
    ASSERT_TRUE(
        Registry::instance().setValue(Root::ClassesRoot, key + "\\ProgID", "", registry::Value::string("Test.Named")));
    // The library does not exist, so creation gets past the registration and then fails, giving a
    // description in which the class name can be seen.
    ASSERT_TRUE(Registry::instance().setValue(Root::ClassesRoot, key + "\\InprocServer32", "",
                                              registry::Value::string("/nonexistent/libnamed.so")));
    void *object = nullptr;
    createInstance(clsid, IID_IUnknown, &object);
    // Without error information this gives an empty text and a failed comparison, not a read of an
    // empty optional.
    const std::string text = takeErrorInfo().value_or(ExceptionInfo{}).description;
    // The start is 59 characters long: 6 for "Class ", 38 for the identifier, 2 for " (", 10 for
    // the program identifier and 3 for ") c". That last letter tells "cannot be created" from "is
    // not registered".
    EXPECT_EQ(text.substr(0, 59), "Class {7C3A1B90-0000-4000-8000-000000000006} (Test.Named) c");
}

TEST(Creation, KeepsTheFactoryOfAClassUntilToldToForgetIt) {
    // The object is released on each return, so a later success does not rest on an object still
    // being alive. The error information is taken and dropped, as only the result counts here.
    const auto createErrorTrace = [] {
        ComPtr<IUnknown> object;
        const HRESULT hr = createInstance(morvida::CLSID_ErrorTrace, IID_IUnknown, object.putVoid(), morvida::ProgId);
        takeErrorInfo();
        return hr;
    };
    // This first creation goes through the registration and leaves the factory that the next steps
    // rely on.
    ASSERT_EQ(createErrorTrace(), S_OK);

    const std::filesystem::path empty = testing::MorvidaEnvironment::useFreshRegistry();
    EXPECT_EQ(createErrorTrace(), S_OK) << "the kept factory needs no registration";
    // Forgotten while the fresh registry is in use, so the next creation has to look the class up
    // and finds no registration.
    forgetClassFactories();
    EXPECT_EQ(createErrorTrace(), REGDB_E_CLASSNOTREG);

    // The registry is switched back before the folder under the fresh one is deleted. The creation
    // after that shows that the failed lookup was not remembered.
    testing::MorvidaEnvironment::useEnvironmentRegistry();
    std::filesystem::remove_all(empty);
    EXPECT_EQ(createErrorTrace(), S_OK);
}

TEST(Creation, ObjectsOfAClassAreDistinctAndAnswerTheirInterfaces) {
    auto first = create<morvida::_ErrorTrace>(morvida::CLSID_ErrorTrace, morvida::IID__ErrorTrace);
    auto second = create<morvida::_ErrorTrace>(morvida::CLSID_ErrorTrace, morvida::IID__ErrorTrace);
    // Both objects are alive at this point, so different addresses do mean different objects and
    // not a reused one.
    EXPECT_NE(first.get(), second.get());
    // Clients built against the earlier version ask by its identifier and get the same table.
    EXPECT_EQ(first.query<morvida::_ErrorTrace>(morvida::IID__ErrorTraceEarlier).get(), first.get());
    EXPECT_EQ(first.query<IDispatch>(IID_IDispatch).get(), static_cast<IDispatch *>(first.get()));
    // Asking for an interface the object lacks gives an empty pointer and raises nothing.
    EXPECT_FALSE(first.query<IUnknown>(IID_IClassFactory));
}

} // namespace
} // namespace qm::com

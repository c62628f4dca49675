// Tessavel as a component library: its type library and its code agree on every identifier, it
// registers itself, and a host that knows only the class identifier gets a working label.

#include "LinkLabelFixture.h"

#include "qm/Failure.h"
#include "qm/linklabel/PennacorMembers.h"
#include "qm/linklabel/Tessavel.h"
#include "qm/registry/Registry.h"
#include "qm/typelib/LibraryFile.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>

namespace linklabel_test {
namespace {

namespace com = qm::com;
namespace typelib = qm::typelib;
using qm::linklabel::MemberKind;
using qm::registry::Root;

// Finds the first type whose name matches exactly, case included, or gives nullptr. The pointer
// refers into the library's own list, so it is good only while that library lives and its types
// are not altered.
const typelib::TypeInfo *typeNamed(const typelib::Library &library, const std::string &name) {
    for (const typelib::TypeInfo &type : library.types)
        if (type.name == name) return &type;
    return nullptr;
}

// Registry keys and comparisons all take their text from here, so both sides of a check are spelt
// alike.
std::string guidText(const com::Guid &guid) { return guid.toString(); }

// ---------------------------------------------------------------------------------------------
// pennacor.tlb, compiled from pennacor.idl, against the member table the code dispatches by.

class TypeLibrary : public ::testing::Test {
protected:
    // The file is read once for the whole suite, since the tests only look at it. The value is
    // moved out of the result after the check that reading succeeded.
    static void SetUpTestSuite() {
        auto read = typelib::readLibraryFile({QM_SOURCE_DIR "/linklabel/pennacor.tlb"});
        ASSERT_TRUE(read) << read.error().message;
        library_ = std::make_unique<typelib::Library>(std::move(read).value());
    }
    // Frees the library when the suite ends instead of leaving it to the destruction of statics at
    // exit.
    static void TearDownTestSuite() { library_.reset(); }

    static std::unique_ptr<typelib::Library> library_;
};

std::unique_ptr<typelib::Library> TypeLibrary::library_;

TEST_F(TypeLibrary, CarriesTheIdentifiersTheHostsReferTo) {
    EXPECT_EQ(library_->name, "Tessavel");
    EXPECT_EQ(library_->guid.toString(), guidText(qm::linklabel::LIBID_Tessavel));
    const std::vector<std::pair<std::string, com::Guid>> expected = {
        {"Pennacor", qm::linklabel::CLSID_Pennacor},
        {"_Pennacor", qm::linklabel::IID_PennacorInterface},
        {"__Pennacor", qm::linklabel::DIID_PennacorEvents},
    };
    for (const auto &[name, guid] : expected) {
        const typelib::TypeInfo *type = typeNamed(*library_, name);
        // A fatal check, because the next line dereferences the pointer.
        ASSERT_NE(type, nullptr) << name;
        EXPECT_EQ(type->guid.toString(), guidText(guid)) << name;
    }
}

TEST_F(TypeLibrary, ListsEveryMemberWithItsDispatchIdAndAccessors) {
    const typelib::TypeInfo *itf = typeNamed(*library_, "_Pennacor");
    ASSERT_NE(itf, nullptr);
    // A property takes several functions of the same name in a type library, one for each
    // accessor, so the name alone is not a key; the pair with the invoke kind is. Sets leave the
    // order of declaration out of the comparison.
    std::set<std::pair<std::string, std::int32_t>> inLibrary, expected;
    for (const typelib::Func &func : itf->funcs) inLibrary.insert({func.name, func.invokeKind});
    for (const qm::linklabel::Member &member : qm::linklabel::pennacorMembers) {
        const std::string name(member.name);
        // Every accessor found under the member's name must carry the same dispatch id. A member
        // with no function at all passes this loop unnoticed and is caught by the comparison of
        // the sets at the end.
        for (const typelib::Func &func : itf->funcs) {
            if (func.name == name) {
                EXPECT_EQ(func.memid, member.dispatchId) << name;
            }
        }
        switch (member.kind) {
        case MemberKind::Property:
            expected.insert({name, typelib::invoke::PropertyGet});
            expected.insert({name, typelib::invoke::PropertyPut});
            break;
        // An object property is assigned by reference, so its setter is expected as
        // PropertyPutRef; a PropertyPut in its place would fail.
        case MemberKind::ObjectProperty:
            expected.insert({name, typelib::invoke::PropertyGet});
            expected.insert({name, typelib::invoke::PropertyPutRef});
            break;
        case MemberKind::ReadOnlyProperty: expected.insert({name, typelib::invoke::PropertyGet}); break;
        case MemberKind::Method: expected.insert({name, typelib::invoke::Func}); break;
        }
    }
    // Equality works both ways: a table member missing from the library fails, and so does a
    // library function the table does not know.
    EXPECT_EQ(inLibrary, expected);
}

TEST_F(TypeLibrary, ListsEveryEventWithItsDispatchId) {
    const typelib::TypeInfo *events = typeNamed(*library_, "__Pennacor");
    ASSERT_NE(events, nullptr);
    // Vectors, unlike the sets used for the members, so the events must also stand in the same
    // order in the table and in the library.
    std::vector<std::pair<std::string, std::int32_t>> inLibrary, expected;
    for (const typelib::Func &func : events->funcs) inLibrary.emplace_back(func.name, func.memid);
    for (const qm::linklabel::Event &event : qm::linklabel::pennacorEvents)
        expected.emplace_back(std::string(event.name), event.dispatchId);
    EXPECT_EQ(inLibrary, expected);
}

// Every member of the table is there on the widget under the same name, which the automation
// object relies on when it dispatches by name.
TEST(PennacorWidget, HasEveryMemberAndEventOfTheTable) {
    const QMetaObject &meta = Pennacor::staticMetaObject;
    for (const qm::linklabel::Member &member : qm::linklabel::pennacorMembers) {
        const std::string name(member.name);
        if (member.kind == MemberKind::Method) {
            // Qt looks methods up by full signature. The two forms tried are one string argument
            // and none, so a method with other parameters would need its signature added here.
            const bool found =
                meta.indexOfMethod((name + "(QString)").c_str()) >= 0 || meta.indexOfMethod((name + "()").c_str()) >= 0;
            EXPECT_TRUE(found) << name;
            continue;
        }
        const int index = meta.indexOfProperty(name.c_str());
        // Fatal, since an index of -1 must not go on to the lookup below.
        ASSERT_GE(index, 0) << name;
        EXPECT_EQ(meta.property(index).isWritable(), member.kind != MemberKind::ReadOnlyProperty) << name;
    }
    // These signatures are written out because Qt needs the parameter types to find a signal. An
    // event added to the table must be added here by hand.
    for (const char *signal : {"Click()", "HyperJump(bool&)", "Change()", "Resize()"})
        EXPECT_GE(meta.indexOfSignal(signal), 0) << signal;
}

// ---------------------------------------------------------------------------------------------
// Registration and creation by class identifier, in a registry of the test's own.

class Component : public ::testing::Test, public LinkLabelFixture {
protected:
    // AutomationIllegalValue inherits this, so it runs once for each of the two suites, and the
    // second run creates anew the folder that the first one's teardown removed. The process id in
    // the name keeps test programs running side by side apart.
    static void SetUpTestSuite() {
        // The library keeps a registry object of its own, so both must find the same folder.
        folder_ = std::filesystem::temp_directory_path() / ("tessavel-registry-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        // The variable has to be set before the location is read from the environment just below,
        // and before the library first looks for its registry.
        setenv("QUILLMARK_REGISTRY_DIR", folder_.c_str(), 1);
        auto location = qm::registry::RegistryLocation::fromEnvironment();
        // A Wine prefix picked up from the environment is dropped, so this registry does not
        // depend on one that happens to be set on the machine.
        location.winePrefix.reset();
        qm::registry::Registry::setInstance(std::make_unique<qm::registry::Registry>(location));
    }
    static void TearDownTestSuite() {
        // With an error code the removal does not throw, so a folder that cannot be deleted does
        // not fail the suite.
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }
    void SetUp() override {
        setUpLabel();
        // Every test starts registered, because create() finds the class by its identifier. A
        // failed registration ends the test before its body.
        ASSERT_EQ(DllRegisterServer(), com::S_OK);
    }
    // Undoes SetUp in reverse, with the class factories let go first. The result of unregistering
    // is not checked, as UnregisteringRemovesTheClass has by then already done it once.
    void TearDown() override {
        com::forgetClassFactories();
        DllUnregisterServer();
        tearDownLabel();
    }

    static qm::registry::Registry &registry() { return qm::registry::Registry::instance(); }
    static std::string classesText(const std::string &key, const std::string &name = "") {
        const auto value = registry().value(Root::ClassesRoot, key, name);
        return value && value->text() ? *value->text() : "<none>";
    }

    com::ComPtr<qm::linklabel::IPennacor> create() {
        return com::create<qm::linklabel::IPennacor>(qm::linklabel::CLSID_Pennacor,
                                                     qm::linklabel::IID_PennacorInterface, "Tessavel.Pennacor");
    }

    static std::filesystem::path folder_;
};

std::filesystem::path Component::folder_;

TEST_F(Component, RegistersAsAControlWithItsTypeLibrary) {
    const std::string clsid = "CLSID\\" + guidText(qm::linklabel::CLSID_Pennacor);
    const std::filesystem::path library = classesText(clsid + "\\InprocServer32");
    EXPECT_EQ(library.filename(), "libtessavel.so");
    EXPECT_TRUE(std::filesystem::exists(library)) << library;
    EXPECT_EQ(classesText(clsid + "\\ProgID"), "Tessavel.Pennacor");
    EXPECT_EQ(classesText(clsid + "\\Version"), "1.0");
    EXPECT_TRUE(registry().keyExists(Root::ClassesRoot, clsid + "\\Control"));
    EXPECT_EQ(com::clsidFromProgId(registry(), "Tessavel.Pennacor"), qm::linklabel::CLSID_Pennacor);

    // The path below the library's identifier is version 1.0, locale 0 and platform win32, the
    // layout COM uses for type libraries.
    const std::filesystem::path typeLib =
        classesText("TypeLib\\" + guidText(qm::linklabel::LIBID_Tessavel) + "\\1.0\\0\\win32");
    // The type library must lie in the same folder as the shared library, whatever folder that is
    // in this build.
    EXPECT_EQ(typeLib.parent_path(), library.parent_path());
    EXPECT_TRUE(std::filesystem::exists(typeLib)) << typeLib;
    for (const com::Guid &iid : {qm::linklabel::IID_PennacorInterface, qm::linklabel::DIID_PennacorEvents})
        EXPECT_EQ(classesText("Interface\\" + guidText(iid) + "\\TypeLib"), guidText(qm::linklabel::LIBID_Tessavel));
}

TEST_F(Component, UnregisteringRemovesTheClass) {
    // SetUp has registered the class, so there is something to remove. Both ways to it must be
    // gone: the key of the identifier and the lookup from the programmatic name.
    ASSERT_EQ(DllUnregisterServer(), com::S_OK);
    EXPECT_FALSE(registry().keyExists(Root::ClassesRoot, "CLSID\\" + guidText(qm::linklabel::CLSID_Pennacor)));
    EXPECT_FALSE(com::clsidFromProgId(registry(), "Tessavel.Pennacor"));
}

TEST_F(Component, CreatedByClassIdentifierGivesAWidgetToPlace) {
    com::ComPtr<qm::linklabel::IPennacor> object = create();
    ASSERT_TRUE(object);
    EXPECT_EQ(object->put_Caption("Quillmark home page"), com::S_OK);
    EXPECT_EQ(object->put_URL("https://quillmark.example.org/"), com::S_OK);

    // The widget is reached through a second interface of the same object, which gives the test
    // two references to release later.
    auto widgetOf = object.query<qm::linklabel::IControlWidget>(qm::linklabel::IID_IControlWidget);
    ASSERT_TRUE(widgetOf);
    QWidget *widget = nullptr;
    ASSERT_EQ(widgetOf->GetWidget(&widget), com::S_OK);
    auto *placed = qobject_cast<Pennacor *>(widget);
    ASSERT_NE(placed, nullptr);
    // The caption was set through the interface and is read from the widget, so the two must share
    // one state.
    EXPECT_EQ(placed->caption(), QStringLiteral("Quillmark home page"));
    // With a parent, the widget belongs to the host under Qt's rules. This must come before the
    // references are released below, since the last check relies on the host keeping it alive.
    placed->setParent(host.get());

    std::int32_t result = 0;
    // Emptied here so that the comparison sees just the entries this jump makes.
    log.clear();
    EXPECT_EQ(object->HyperJump("mailto:help@example.org", &result), com::S_OK);
    // The result follows the ShellExecute convention, where a value above 32 means success.
    EXPECT_GT(result, 32);
    EXPECT_EQ(log, std::vector<std::string>{"open mailto:help@example.org"});

    widgetOf.reset();
    // With both references gone, nothing on the component side is held by the test. Reading the
    // caption afterwards shows that the widget outlives the object.
    object.reset();
    EXPECT_EQ(placed->caption(), QStringLiteral("Quillmark home page")) << "the window owns a placed widget";
}

TEST_F(Component, LateBindingReachesThePropertiesByName) {
    com::ComPtr<qm::linklabel::IPennacor> object = create();
    ASSERT_TRUE(object);
    // Written as "url" and read back as "URL", and Hover the other way round, to show that names
    // are matched without regard to case.
    com::putProperty(object.get(), "url", com::Variant::string("https://quillmark.example.org/"));
    com::putProperty(object.get(), "Hover", com::Variant::boolean(false));
    com::putProperty(object.get(), "LinkColor", com::Variant::int32(0x800080));
    com::putProperty(object.get(), "Style", com::Variant::int32(1));

    EXPECT_EQ(com::getProperty(object.get(), "URL").text, "https://quillmark.example.org/");
    EXPECT_EQ(com::getProperty(object.get(), "hover").integer, 0);
    EXPECT_EQ(com::getProperty(object.get(), "LinkColor").integer, 0x800080);
    EXPECT_EQ(com::getProperty(object.get(), "Style").integer, 1);
    // System colours have the top bit set, so as the signed 32-bit integer a Variant holds the
    // value is negative; the cast brings the constant to the same form.
    EXPECT_EQ(com::getProperty(object.get(), "BackColor").integer,
              static_cast<std::int32_t>(qm::linklabel::olecolor::ButtonFace));
    // The width depends on the widget's size, so the late-bound value is compared with the
    // interface's own getter and not with a fixed number.
    std::int32_t width = 0;
    ASSERT_EQ(object->get_ScaleWidth(&width), com::S_OK);
    EXPECT_EQ(com::getProperty(object.get(), "ScaleWidth").integer, width);

    log.clear();
    const com::Variant result = com::callMethod(object.get(), "HyperJump", {com::Variant::string("mailto:a@b.c")});
    EXPECT_GT(result.integer, 32);
    EXPECT_EQ(log, std::vector<std::string>{"open mailto:a@b.c"});
    // ScaleWidth can be read but not written, and late binding reports the attempt as a Failure.
    EXPECT_THROW(com::putProperty(object.get(), "ScaleWidth", com::Variant::int32(5)), qm::Failure);
}

// Illegal values through automation: the caller sees error 380 with its source and text.
struct AutomationRow {
    std::string name;
    // Returns the error instead of throwing it, so that the late-bound route and the interface's
    // table can be judged by the same checks.
    std::function<qm::Failure(qm::linklabel::IPennacor &)> attempt;
    std::string source;
};

class AutomationIllegalValue : public Component, public ::testing::WithParamInterface<AutomationRow> {};

// Late binding reports errors as exceptions. If none comes, the Failure returned has number 0,
// which cannot pass for 380.
qm::Failure lateBound(qm::linklabel::IPennacor &object, const char *property, std::int32_t value) {
    try {
        com::putProperty(&object, property, com::Variant::int32(value));
    } catch (const qm::Failure &failure) {
        return failure;
    }
    return qm::Failure(0, "no error raised");
}

// A call through the table gives back just an HRESULT; number, text and source travel separately
// as error information, which is taken straight after the call. If the code is not the one for
// 380, it becomes the number of the Failure and so shows in the test's output.
qm::Failure throughTheTable(com::HRESULT hr) {
    if (hr != com::hresultFromErrorNumber(380)) return qm::Failure(hr, "not error 380");
    const std::optional<com::ExceptionInfo> info = com::takeErrorInfo();
    if (!info) return qm::Failure(0, "no error information left");
    return qm::Failure(info->number, info->description, info->source);
}

TEST_P(AutomationIllegalValue, Raises380) {
    com::ComPtr<qm::linklabel::IPennacor> object = create();
    ASSERT_TRUE(object);
    const qm::Failure failure = GetParam().attempt(*object);
    EXPECT_EQ(failure.number(), 380) << failure.description();
    EXPECT_EQ(failure.description(), "Illegal Property Value");
    EXPECT_EQ(failure.source(), GetParam().source);
    // Both start at -1, which neither expected value equals, so a getter that wrote nothing would
    // be noticed.
    std::int32_t style = -1, backStyle = -1;
    object->get_Style(&style);
    object->get_BackStyle(&backStyle);
    // A refused value must leave the new object as it was: Style 0 and BackStyle 1 are still its
    // defaults.
    EXPECT_EQ(style, 0);
    EXPECT_EQ(backStyle, 1);
}

// Each property is tried by both routes. Style accepts 1, so 2 lies just past it; for BackStyle,
// -1 and 2 lie on either side of the values 0 and 1.
INSTANTIATE_TEST_SUITE_P(
    Rows, AutomationIllegalValue,
    ::testing::Values(
        AutomationRow{"late-bound Style", [](qm::linklabel::IPennacor &o) { return lateBound(o, "Style", 2); },
                      "Pennacor.Style"},
        AutomationRow{"late-bound BackStyle", [](qm::linklabel::IPennacor &o) { return lateBound(o, "BackStyle", -1); },
                      "Pennacor.BackStyle"},
        AutomationRow{"Style through the interface's table",
                      [](qm::linklabel::IPennacor &o) { return throughTheTable(o.put_Style(7)); }, "Pennacor.Style"},
        AutomationRow{"BackStyle through the interface's table",
                      [](qm::linklabel::IPennacor &o) { return throughTheTable(o.put_BackStyle(2)); },
                      "Pennacor.BackStyle"}),
    RowName{});

TEST_F(Component, ServesOnlyItsClassAndUnloadsWhenNothingLives) {
    com::ComPtr<com::IClassFactory> factory;
    // An interface identifier stands in for a class the library does not serve. It must be refused
    // with the proper code and leave the pointer empty.
    EXPECT_EQ(DllGetClassObject(qm::linklabel::IID_PennacorInterface, com::IID_IClassFactory, factory.putVoid()),
              com::CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_FALSE(factory);

    ASSERT_EQ(DllGetClassObject(qm::linklabel::CLSID_Pennacor, com::IID_IClassFactory, factory.putVoid()), com::S_OK);
    com::ComPtr<com::IDispatch> object;
    ASSERT_EQ(factory->CreateInstance(nullptr, com::IID_IDispatch, object.putVoid()), com::S_OK);
    // One live object is enough to keep the library loaded.
    EXPECT_EQ(DllCanUnloadNow(), com::S_FALSE);
    object.reset();
    // The factory is still held at this point, so the answer also shows that a factory alone does
    // not keep the library loaded; objects do.
    EXPECT_EQ(DllCanUnloadNow(), com::S_OK);
}

} // namespace
} // namespace linklabel_test

// Pennacor as a component object: the automation interface over the widget, its class factory
// and the library's self-registration.

#include "qm/linklabel/Tessavel.h"

#include "qm/linklabel/Pennacor.h"
#include "qm/linklabel/PennacorMembers.h"

#include "qm/registry/Registry.h"

#include <QApplication>
#include <QMetaProperty>
#include <QPointer>

#include <atomic>
#include <optional>

namespace qm::linklabel {
namespace {

using com::DispId;
using com::HRESULT;
using com::Variant;
using com::VarType;

// Raised in the PennacorObject constructor and lowered in its destructor, so DllCanUnloadNow can
// tell whether objects of this library still exist.
std::atomic<long> liveObjects{0};

// The members' names for GetIDsOfNames, from the one table.
const std::array<com::DispatchName, pennacorMembers.size()> &dispatchNames() {
    // Built on the first call and shared by later ones. The table passes name.data() as a C
    // string, which works because each name in pennacorMembers is a whole string literal and so
    // ends in a null character. A view of part of a longer string would not do here.
    static const auto names = [] {
        std::array<com::DispatchName, pennacorMembers.size()> table{};
        for (std::size_t i = 0; i < pennacorMembers.size(); ++i)
            table[i] = {pennacorMembers[i].name.data(), pennacorMembers[i].dispatchId};
        return table;
    }();
    return names;
}

// The number in an automation value, or nothing for a type that is not numeric, such as a string.
// A real loses its fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
std::optional<std::int64_t> integerOf(const Variant &value) {
    switch (value.type) {
    case VarType::I2:
    case VarType::I4:
    case VarType::UI1:
    case VarType::Bool: return value.integer;
    case VarType::R8: return static_cast<std::int64_t>(value.real);
    default: return std::nullopt;
    }
}

// The automation value of a Qt property value, by the property's type.
std::optional<Variant> toVariant(const QMetaProperty &property, const QVariant &value) {
    // Enumerations are tested first because each has its own meta type id, which none of the cases
    // below would match.
    if (property.isEnumType()) return Variant::int32(value.toInt());
    switch (property.metaType().id()) {
    case QMetaType::QString: return Variant::string(value.toString().toStdString());
    case QMetaType::Bool: return Variant::boolean(value.toBool());
    // An unsigned value keeps its bits but may change sign: 0x80000005 goes out as -2147483643,
    // and fromVariant turns that back into 0x80000005.
    case QMetaType::UInt: return Variant::int32(static_cast<std::int32_t>(value.toUInt()));
    case QMetaType::Int: return Variant::int32(value.toInt());
    default: return std::nullopt;
    }
}

// The way back from toVariant, for property puts through Invoke. An empty result means the value
// does not suit the property, and Invoke answers DISP_E_TYPEMISMATCH. A plain int property has no
// case here, so a writable one would need its own.
std::optional<QVariant> fromVariant(const QMetaProperty &property, const Variant &value) {
    if (property.metaType().id() == QMetaType::QString) {
        // Strings are not converted from numbers: putting 5 into Caption is a type mismatch, not
        // the text "5".
        if (value.type != VarType::Bstr) return std::nullopt;
        return QVariant(QString::fromStdString(value.text));
    }
    const std::optional<std::int64_t> number = integerOf(value);
    if (!number) return std::nullopt;
    if (property.isEnumType()) {
        const int raw = static_cast<int>(*number); // a number outside the enumeration is the setter's to refuse
        // The QVariant takes the property's own enumeration type and copies its bytes from raw, so
        // the enumeration must be as wide as an int.
        return QVariant(property.metaType(), &raw);
    }
    switch (property.metaType().id()) {
    // Any number but zero is true, so both 1 and -1 will do.
    case QMetaType::Bool: return QVariant(*number != 0);
    case QMetaType::UInt: return QVariant(static_cast<quint32>(*number));
    default: return std::nullopt;
    }
}

// For calls made directly on the interface, which have no ExceptionInfo to fill. Invoke reports a
// Failure through its own parameter instead.
HRESULT raised(const Failure &failure) { return com::raise(failure.number(), failure.source(), failure.description()); }

// One reference count serves both interfaces. The object and its widget can end in either order:
// the window may delete the widget first, or the last Release may come while the widget lives on
// in its window.
class PennacorObject final : public IPennacor, public IControlWidget {
public:
    static HRESULT make(const com::Guid &iid, void **object) {
        // Qt cannot construct a widget without a QApplication. The cast also turns away a missing
        // application and a plain QCoreApplication.
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            return com::raise(com::E_UNEXPECTED, "Tessavel.Pennacor", "Pennacor needs a running QApplication");
        // The object starts with one reference, held by this function. A successful QueryInterface
        // makes it two and the Release below leaves the caller's one. If the interface is unknown,
        // the count goes from one to zero and the object is deleted here.
        auto *created = new PennacorObject;
        const HRESULT hr = created->QueryInterface(iid, object);
        created->Release();
        return hr;
    }

    // IUnknown
    HRESULT QueryInterface(const com::Guid &iid, void **object) override {
        if (!object) return com::E_POINTER;
        // The casts matter because the two bases lie at different addresses within the object, and
        // a void pointer cannot be adjusted later. IID_IUnknown must give the same pointer each
        // time, since hosts compare it to tell whether two interfaces belong to one object.
        if (iid == com::IID_IUnknown || iid == com::IID_IDispatch || iid == IID_PennacorInterface) {
            *object = static_cast<IPennacor *>(this);
        } else if (iid == IID_IControlWidget) {
            *object = static_cast<IControlWidget *>(this);
        } else {
            *object = nullptr;
            return com::E_NOINTERFACE;
        }
        // The pointer handed out carries its own reference, which the caller must release.
        AddRef();
        return com::S_OK;
    }
    std::uint32_t AddRef() override { return ++references_; }
    std::uint32_t Release() override {
        // The count is copied first because no member may be read after the delete.
        const std::uint32_t left = --references_;
        if (left == 0) delete this;
        return left;
    }

    // IDispatch
    HRESULT GetTypeInfoCount(std::uint32_t *count) override {
        // Zero tells the host that the object itself offers no type information, in line with
        // GetTypeInfo below.
        if (!count) return com::E_POINTER;
        *count = 0;
        return com::S_OK;
    }
    HRESULT GetTypeInfo(std::uint32_t, std::uint32_t, com::IUnknown **info) override {
        if (info) *info = nullptr;
        return com::E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(const com::Guid &, const char *const *names, std::uint32_t count, std::uint32_t,
                          DispId *ids) override {
        return com::idsOfNames(dispatchNames().data(), dispatchNames().size(), names, count, ids);
    }
    HRESULT Invoke(DispId member, const com::Guid &, std::uint32_t, std::uint16_t flags, com::DispParams *params,
                   Variant *result, com::ExceptionInfo *exception, std::uint32_t *argumentError) override;

    // IPennacor
    HRESULT get_BackColor(std::uint32_t *value) override {
        return get(value, [](Pennacor &w) { return w.backColor(); });
    }
    HRESULT put_BackColor(std::uint32_t value) override {
        return put([&](Pennacor &w) { w.setBackColor(value); });
    }
    HRESULT get_BackStyle(std::int32_t *value) override {
        return get(value, [](Pennacor &w) { return static_cast<std::int32_t>(w.backStyle()); });
    }
    HRESULT put_BackStyle(std::int32_t value) override {
        // The number is cast unchecked, as in fromVariant. Refusing a bad one is left to the
        // setter, whose Failure put turns into an error code.
        return put([&](Pennacor &w) { w.setBackStyle(static_cast<Pennacor::BackStyles>(value)); });
    }
    HRESULT get_Caption(std::string *value) override {
        return get(value, [](Pennacor &w) { return w.caption().toStdString(); });
    }
    HRESULT put_Caption(const char *value) override {
        // Text crosses the interface as UTF-8 in both directions. A null pointer counts as an
        // empty caption.
        return put([&](Pennacor &w) { w.setCaption(QString::fromUtf8(value ? value : "")); });
    }
    HRESULT get_ForeColor(std::uint32_t *value) override {
        return get(value, [](Pennacor &w) { return w.foreColor(); });
    }
    HRESULT put_ForeColor(std::uint32_t value) override {
        return put([&](Pennacor &w) { w.setForeColor(value); });
    }
    HRESULT get_Enabled(bool *value) override {
        return get(value, [](Pennacor &w) { return w.isEnabled(); });
    }
    HRESULT put_Enabled(bool value) override {
        return put([&](Pennacor &w) { w.setEnabled(value); });
    }
    HRESULT get_Font(com::IDispatch **value) override { return noObject(value); }
    HRESULT putref_Font(com::IDispatch *) override { return com::E_NOTIMPL; }
    HRESULT get_Hover(bool *value) override {
        return get(value, [](Pennacor &w) { return w.isHover(); });
    }
    HRESULT put_Hover(bool value) override {
        return put([&](Pennacor &w) { w.setHover(value); });
    }
    HRESULT get_LinkColor(std::uint32_t *value) override {
        return get(value, [](Pennacor &w) { return w.linkColor(); });
    }
    HRESULT put_LinkColor(std::uint32_t value) override {
        return put([&](Pennacor &w) { w.setLinkColor(value); });
    }
    HRESULT get_Picture(com::IDispatch **value) override { return noObject(value); }
    HRESULT putref_Picture(com::IDispatch *) override { return com::E_NOTIMPL; }
    HRESULT get_Style(std::int32_t *value) override {
        return get(value, [](Pennacor &w) { return static_cast<std::int32_t>(w.displayStyle()); });
    }
    HRESULT put_Style(std::int32_t value) override {
        return put([&](Pennacor &w) { w.setDisplayStyle(static_cast<Pennacor::Styles>(value)); });
    }
    HRESULT get_URL(std::string *value) override {
        return get(value, [](Pennacor &w) { return w.url().toStdString(); });
    }
    HRESULT put_URL(const char *value) override {
        return put([&](Pennacor &w) { w.setUrl(QString::fromUtf8(value ? value : "")); });
    }
    HRESULT get_ScaleHeight(std::int32_t *value) override {
        return get(value, [](Pennacor &w) { return w.scaleHeight(); });
    }
    HRESULT get_ScaleWidth(std::int32_t *value) override {
        return get(value, [](Pennacor &w) { return w.scaleWidth(); });
    }
    HRESULT HyperJump(const char *url, std::int32_t *result) override {
        // Because this goes through get, a null result pointer returns E_POINTER before any jump
        // is made. Invoke, in contrast, lets its caller leave the result out.
        return get(result, [&](Pennacor &w) { return w.HyperJump(QString::fromUtf8(url ? url : "")); });
    }
    HRESULT Refresh() override {
        return put([](Pennacor &w) { w.Refresh(); });
    }

    // IControlWidget
    HRESULT GetWidget(QWidget **widget) override {
        if (!widget) return com::E_POINTER;
        *widget = widget_.data();
        // Once the window has deleted the widget, the caller gets a null pointer together with
        // E_UNEXPECTED.
        return widget_ ? com::S_OK : com::E_UNEXPECTED;
    }

private:
    // The widget is created without a parent, which marks it as this object's to delete until a
    // host places it.
    PennacorObject() : widget_(new Pennacor) { ++liveObjects; }
    ~PennacorObject() {
        // A widget placed on a window belongs to the window; one never placed belongs to us.
        Pennacor *widget = widget_.data();
        // The pointer is already null if the window deleted the widget, so it is not deleted
        // twice.
        if (widget && !widget->parentWidget()) delete widget;
        --liveObjects;
    }

    // Shared by the getters and HyperJump: checks the pointer and the widget, then stores what
    // `read` returns. When `read` throws, the caller's value stays as it was.
    template <class T, class Read>
    HRESULT get(T *value, Read read) {
        if (!value) return com::E_POINTER;
        // One look at the guarded pointer: the widget may go with its window at any time.
        Pennacor *widget = widget_.data();
        if (!widget) return com::E_UNEXPECTED;
        try {
            *value = read(*widget);
            return com::S_OK;
        } catch (const Failure &failure) {
            return raised(failure);
        }
    }
    template <class Write>
    HRESULT put(Write write) {
        Pennacor *widget = widget_.data();
        if (!widget) return com::E_UNEXPECTED;
        // A Failure must become an HRESULT here, since callers of a component interface expect
        // error codes and not C++ exceptions.
        try {
            write(*widget);
            return com::S_OK;
        } catch (const Failure &failure) {
            return raised(failure);
        }
    }
    static HRESULT noObject(com::IDispatch **value) {
        // Cleared so that the host does not go on to use or release whatever the variable held
        // before.
        if (value) *value = nullptr;
        return com::E_NOTIMPL;
    }

    // Starts at one for the reference that make releases. It is a plain integer, so AddRef and
    // Release must not run on two threads at once.
    std::uint32_t references_ = 1;
    // Becomes null by itself when the widget is destroyed, so each use has to check it first.
    QPointer<Pennacor> widget_;
};

// Calls by dispatch identifier: the member table gives the kind, methods are called by name, and
// other members are read or written as Qt properties of the same name. A new simple property
// therefore needs a table entry and a Qt property but no code here.
HRESULT PennacorObject::Invoke(DispId member, const com::Guid &, std::uint32_t, std::uint16_t flags,
                               com::DispParams *params, Variant *result, com::ExceptionInfo *exception,
                               std::uint32_t *argumentError) {
    const Member *entry = findMember(member);
    if (!entry) return com::DISP_E_MEMBERNOTFOUND;
    if (!widget_) return com::E_UNEXPECTED;
    const std::vector<Variant> noArguments;
    // Null params count as no arguments. The empty vector is a named local so that the reference
    // stays valid for the whole call.
    const std::vector<Variant> &arguments = params ? params->arguments : noArguments;
    // The index of the argument at fault. No member takes more than one, so a type mismatch can
    // only concern argument 0.
    if (argumentError) *argumentError = 0;

    try {
        if (entry->kind == MemberKind::Method) {
            // The flags are a bit mask, so a host that sends the method and property get bits
            // together still reaches the method.
            if (!(flags & com::DISPATCH_METHOD)) return com::DISP_E_MEMBERNOTFOUND;
            if (entry->name == "Refresh") {
                if (!arguments.empty()) return com::DISP_E_BADPARAMCOUNT;
                widget_->Refresh();
                return com::S_OK;
            }
            // Whatever method is not Refresh is taken to be HyperJump, so a third method in the
            // table needs its own branch above.
            if (arguments.size() != 1) return com::DISP_E_BADPARAMCOUNT;
            if (arguments[0].type != VarType::Bstr) return com::DISP_E_TYPEMISMATCH;
            const int shell = widget_->HyperJump(QString::fromStdString(arguments[0].text));
            if (result) *result = Variant::int32(shell);
            return com::S_OK;
        }
        // Answered before the property lookup, so that gets and puts of Font and Picture alike
        // return E_NOTIMPL, as the direct entries do.
        if (entry->kind == MemberKind::ObjectProperty) return com::E_NOTIMPL;

        const QMetaObject &meta = Pennacor::staticMetaObject;
        // Qt matches property names by exact case, so the table's spelling must equal the
        // widget's. The copy into a std::string supplies the ending null that a string_view does
        // not promise.
        const QMetaProperty property = meta.property(meta.indexOfProperty(std::string(entry->name).c_str()));
        // A get is tested before a put, so a call carrying both flags only reads.
        if (flags & com::DISPATCH_PROPERTYGET) {
            const std::optional<Variant> value = toVariant(property, property.read(widget_.data()));
            if (!value) return com::DISP_E_TYPEMISMATCH;
            if (result) *result = *value;
            return com::S_OK;
        }
        // A put to ScaleHeight or ScaleWidth looks to the host like a member that does not exist.
        // A put by reference alone ends here too.
        if (!(flags & com::DISPATCH_PROPERTYPUT) || entry->kind == MemberKind::ReadOnlyProperty)
            return com::DISP_E_MEMBERNOTFOUND;
        if (arguments.size() != 1) return com::DISP_E_BADPARAMCOUNT;
        const std::optional<QVariant> value = fromVariant(property, arguments[0]);
        if (!value) return com::DISP_E_TYPEMISMATCH;
        property.write(widget_.data(), *value);
        return com::S_OK;
    } catch (const Failure &failure) {
        // The details go only to a caller that gave a place for them, but the return code says
        // that an exception occurred either way.
        if (exception) *exception = {failure.number(), failure.source(), failure.description()};
        return com::DISP_E_EXCEPTION;
    }
}

// One factory for the whole library, made on first use. DllGetClassObject and DllCanUnloadNow must
// share it, or the locks hosts take would not be seen when unloading is considered.
com::ClassFactory &factory() {
    static com::ClassFactory instance(&PennacorObject::make);
    return instance;
}

// An object of this library alone: the address of an exported entry such as DllRegisterServer
// may resolve to another library's entry of the same name (Morvida loads this library too).
const char anchor = 0;

// The single description used for both registering and unregistering, so the two work from the
// same identifiers and names.
com::ServerRegistration serverRegistration() {
    // The file that holds this code, found from an address inside it, so registration follows the
    // library wherever it is installed.
    const std::filesystem::path library = com::modulePath(&anchor);
    com::ServerRegistration server;
    server.library = library;
    com::ClassRegistration pennacor;
    pennacor.clsid = CLSID_Pennacor;
    pennacor.name = PennacorProgId; // as Visual Basic registers its controls
    pennacor.progId = PennacorProgId;
    pennacor.version = "1.0";
    pennacor.control = true;
    server.classes.push_back(pennacor);
    server.interfaces = {{IID_PennacorInterface, "_Pennacor"}, {DIID_PennacorEvents, "__Pennacor"}};
    com::TypeLibRegistration typeLib;
    typeLib.libid = LIBID_Tessavel;
    typeLib.major = 1;
    typeLib.minor = 0;
    typeLib.helpString = "Tessavel hyperlink label";
    // The type library is expected in the library's own directory: a library in /opt/app/lib gives
    // /opt/app/lib/pennacor.tlb. Nothing here checks that the file exists.
    typeLib.file = library.parent_path() / TypeLibraryFileName;
    server.typeLib = typeLib;
    return server;
}

} // namespace
} // namespace qm::linklabel

using namespace qm;

extern "C" {

com::HRESULT DllGetClassObject(const com::Guid &clsid, const com::Guid &iid, void **object) {
    if (!object) return com::E_POINTER;
    *object = nullptr;
    // The output is cleared before this test, so a host asking for another class gets a null
    // pointer with the error.
    if (clsid != linklabel::CLSID_Pennacor) return com::CLASS_E_CLASSNOTAVAILABLE;
    // `iid` names an interface of the factory, not of Pennacor. The Pennacor interface is asked
    // for later, when the factory runs PennacorObject::make.
    return linklabel::factory().QueryInterface(iid, object);
}

com::HRESULT DllCanUnloadNow() {
    // Both conditions are needed: a host may hold a lock while no object exists, meaning to create
    // one later.
    return linklabel::liveObjects == 0 && linklabel::factory().locks() == 0 ? com::S_OK : com::S_FALSE;
}

com::HRESULT DllRegisterServer() {
    // The description is passed as a function, not as a finished value, so it is
    // changeOwnRegistration that calls it.
    return com::changeOwnRegistration(com::RegistrationChange::Register, linklabel::serverRegistration);
}

com::HRESULT DllUnregisterServer() {
    return com::changeOwnRegistration(com::RegistrationChange::Unregister, linklabel::serverRegistration);
}
}

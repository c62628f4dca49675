#pragma once
// Tessavel as a component library: the identifiers its hosts refer to, the automation interface
// of the Pennacor class, and the widget behind an object created by class identifier.
//
// A window that links Tessavel simply constructs a Pennacor widget. A host that knows only the
// class identifier creates the object through qm::com::create (after DllRegisterServer has
// registered the library), asks it for IControlWidget and places that widget on its window; the
// window then owns the widget. Objects are widgets underneath: create them on the thread of a
// running QApplication.

#include "qm/com/Com.h"
#include "qm/linklabel/TessavelExport.h"

#include <cstdint>
#include <string>

class QWidget;

namespace qm::linklabel {

constexpr com::Guid LIBID_Tessavel = com::guid("{7E65892D-F38B-11D2-BC07-0055003B26DE}");
constexpr com::Guid CLSID_Pennacor = com::guid("{7E65892F-F38B-11D2-BC07-0055003B26DE}");
// _Pennacor, the hidden dual default interface (IPennacor below).
constexpr com::Guid IID_PennacorInterface = com::guid("{90CC3899-A05B-11D3-B3C9-000000000000}");
// __Pennacor, the hidden event interface; its events reach hosts as the widget's Qt signals.
constexpr com::Guid DIID_PennacorEvents = com::guid("{90CC389A-A05B-11D3-B3C9-000000000000}");
constexpr com::Guid IID_IControlWidget = com::guid("{750775DB-31E0-4050-A5F7-E9F77A0724FE}");

constexpr const char *PennacorProgId = "Tessavel.Pennacor";
// The type library's file, looked for beside the library's own file.
constexpr const char *TypeLibraryFileName = "pennacor.tlb";

// _Pennacor in the order of its table. (The type library's name is not a C++ name: an underscore
// before a capital letter is reserved.) Colours are OLE_COLOR values; enumerations are their
// numbers. Font and Picture are stdole objects, which this component model does not have: their
// entries answer E_NOTIMPL and hosts use the widget's Qt properties instead.
class IPennacor : public com::IDispatch {
public:
    virtual com::HRESULT get_BackColor(std::uint32_t *value) = 0;
    virtual com::HRESULT put_BackColor(std::uint32_t value) = 0;
    virtual com::HRESULT get_BackStyle(std::int32_t *value) = 0;
    virtual com::HRESULT put_BackStyle(std::int32_t value) = 0;
    virtual com::HRESULT get_Caption(std::string *value) = 0;
    virtual com::HRESULT put_Caption(const char *value) = 0;
    virtual com::HRESULT get_ForeColor(std::uint32_t *value) = 0;
    virtual com::HRESULT put_ForeColor(std::uint32_t value) = 0;
    virtual com::HRESULT get_Enabled(bool *value) = 0;
    virtual com::HRESULT put_Enabled(bool value) = 0;
    virtual com::HRESULT get_Font(com::IDispatch **value) = 0;
    virtual com::HRESULT putref_Font(com::IDispatch *value) = 0;
    virtual com::HRESULT get_Hover(bool *value) = 0;
    virtual com::HRESULT put_Hover(bool value) = 0;
    virtual com::HRESULT get_LinkColor(std::uint32_t *value) = 0;
    virtual com::HRESULT put_LinkColor(std::uint32_t value) = 0;
    virtual com::HRESULT get_Picture(com::IDispatch **value) = 0;
    virtual com::HRESULT putref_Picture(com::IDispatch *value) = 0;
    virtual com::HRESULT get_Style(std::int32_t *value) = 0;
    virtual com::HRESULT put_Style(std::int32_t value) = 0;
    virtual com::HRESULT get_URL(std::string *value) = 0;
    virtual com::HRESULT put_URL(const char *value) = 0;
    virtual com::HRESULT get_ScaleHeight(std::int32_t *value) = 0;
    virtual com::HRESULT get_ScaleWidth(std::int32_t *value) = 0;
    virtual com::HRESULT HyperJump(const char *url, std::int32_t *result) = 0;
    virtual com::HRESULT Refresh() = 0;

protected:
    ~IPennacor() = default;
};

// The Qt widget of a control object. The widget lives until its window deletes it, or until the
// object's last reference goes while it has no parent.
class IControlWidget : public com::IUnknown {
public:
    virtual com::HRESULT GetWidget(QWidget **widget) = 0;

protected:
    ~IControlWidget() = default;
};

} // namespace qm::linklabel

// The exports by which the component model loads and registers the library.
extern "C" {
TESSAVEL_EXPORT qm::com::HRESULT DllGetClassObject(const qm::com::Guid &clsid, const qm::com::Guid &iid, void **object);
TESSAVEL_EXPORT qm::com::HRESULT DllCanUnloadNow();
TESSAVEL_EXPORT qm::com::HRESULT DllRegisterServer();
TESSAVEL_EXPORT qm::com::HRESULT DllUnregisterServer();
}

#pragma once
// Morvida, the error-trace library: what a client needs to create ErrorTrace objects by class
// identifier and call them. The identifiers and the order of _ErrorTrace's entries are fixed
// (errortrace/morvida.idl describes the same table): Quillmark binds to entries 7, 8 and 9.

#include "qm/com/Com.h"

#include <cstdint>
#include <string>

namespace qm::morvida {

constexpr com::Guid LIBID_Morvida = com::guid("{17A81687-B04C-11D4-8486-0000E20453C8}");
constexpr com::Guid CLSID_ErrorTrace = com::guid("{17A81689-B04C-11D4-8486-0000E20453C8}");
constexpr com::Guid IID__ErrorTrace = com::guid("{3917FC06-F2CE-4339-BCF3-FA752ED0A98D}");
// The interface's identity in the earlier version of the library; objects answer it as well.
constexpr com::Guid IID__ErrorTraceEarlier = com::guid("{10F1E4A2-B0A3-11D4-8487-0000E20453C8}");
constexpr const char *ProgId = "Morvida.ErrorTrace";
constexpr std::uint16_t LibraryMajor = 1, LibraryMinor = 0;

enum ERROR_SEVERITY : std::int32_t {
    ES_TERMINAL = 1,
    ES_WARNING = 2,
};

// Entries 0 to 6 are IUnknown's and IDispatch's. Strings follow Com.h: given as UTF-8 `const
// char *` (null is empty), handed back in a std::string; by-reference strings as std::string *.
class _ErrorTrace : public com::IDispatch {
public:
    // 7: holds objApp (EXEName, Major, Minor, Revision are read from it by name) and objErr (its
    // Number, Description and Source), copies the names, sets the stage; a null strStage is "".
    virtual com::HRESULT Context(com::IDispatch *objApp, com::IDispatch *objErr, const char *ComponentName,
                                 const char *MemberNAme, const char *strStage) = 0;
    // 8
    virtual com::HRESULT put_Stage(const char *text) = 0;
    // 9: reports the error pending in the held record, when there is one; blocks while the report
    // dialog is open. Severity does not change the report.
    virtual com::HRESULT ShowError(ERROR_SEVERITY *Severity) = 0;
    // 10: fails when no Context has given a record.
    virtual com::HRESULT SaveError() = 0;
    virtual com::HRESULT get_SavedErrorNumber(std::int32_t *value) = 0;     // 11
    virtual com::HRESULT get_SavedErrorSource(std::string *value) = 0;      // 12
    virtual com::HRESULT get_SavedErrorDescription(std::string *value) = 0; // 13
    // 14: raises the saved error in the calling thread's error record and returns it as failure.
    virtual com::HRESULT RethrowSavedError() = 0;
    virtual com::HRESULT put_TRACE(com::VariantBool *flag) = 0; // 15
    // 16: returns Empty, whatever it is given.
    virtual com::HRESULT ReadOption(std::string *Key, std::string *Keyword, com::Variant *Default,
                                    com::Variant *value) = 0;
    // 17: returns False, whatever it is given.
    virtual com::HRESULT StringToBoolean(const char *szValue, com::VariantBool *value) = 0;

protected:
    ~_ErrorTrace() = default;
};

} // namespace qm::morvida

#pragma once
// The ErrorTrace class: one object per procedure call of the client, told where the call is
// (Context, Stage) and asked to report the failure pending in the client's error record.

#include "qm/morvida/Morvida.h"

#include <atomic>

namespace qm::morvida {

class ErrorTrace final : public _ErrorTrace {
public:
    // The class factory's creation: an object with one reference, asked for `iid`.
    static com::HRESULT create(const com::Guid &iid, void **object);
    // Objects alive in the process, for DllCanUnloadNow.
    static long liveObjects();

    com::HRESULT QueryInterface(const com::Guid &iid, void **object) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    com::HRESULT GetTypeInfoCount(std::uint32_t *count) override;
    com::HRESULT GetTypeInfo(std::uint32_t index, std::uint32_t locale, com::IUnknown **info) override;
    com::HRESULT GetIDsOfNames(const com::Guid &iid, const char *const *names, std::uint32_t count,
                               std::uint32_t locale, com::DispId *ids) override;
    com::HRESULT Invoke(com::DispId member, const com::Guid &iid, std::uint32_t locale, std::uint16_t flags,
                        com::DispParams *params, com::Variant *result, com::ExceptionInfo *exception,
                        std::uint32_t *argumentError) override;

    com::HRESULT Context(com::IDispatch *objApp, com::IDispatch *objErr, const char *ComponentName,
                         const char *MemberNAme, const char *strStage) override;
    com::HRESULT put_Stage(const char *text) override;
    com::HRESULT ShowError(ERROR_SEVERITY *Severity) override;
    com::HRESULT SaveError() override;
    com::HRESULT get_SavedErrorNumber(std::int32_t *value) override;
    com::HRESULT get_SavedErrorSource(std::string *value) override;
    com::HRESULT get_SavedErrorDescription(std::string *value) override;
    com::HRESULT RethrowSavedError() override;
    com::HRESULT put_TRACE(com::VariantBool *flag) override;
    com::HRESULT ReadOption(std::string *Key, std::string *Keyword, com::Variant *Default,
                            com::Variant *value) override;
    com::HRESULT StringToBoolean(const char *szValue, com::VariantBool *value) override;

private:
    ErrorTrace();
    ~ErrorTrace();

    void report();
    com::HRESULT invokeMember(com::DispId member, std::uint16_t flags, com::DispParams &params, com::Variant *result);

    std::uint32_t references_ = 1;
    // The state, in the order the class defines it.
    com::ComPtr<com::IDispatch> application_;
    std::string componentName_;
    std::string memberName_;
    std::string stage_;
    com::ComPtr<com::IDispatch> errorRecord_;
    std::int32_t savedNumber_ = 0;
    std::string savedDescription_;
    std::string savedSource_;
    bool trace_ = false;
};

} // namespace qm::morvida

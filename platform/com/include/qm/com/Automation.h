#pragma once
// The two automation objects that the program hands to every ErrorTrace through Context: the
// thread's error record (what the Basic runtime calls Err) and the application information
// object (what it calls App). Components read both by name through IDispatch; the program and
// callers that know the record use the typed interface IErrorRecord, which is cheaper.

#include "qm/com/Com.h"

#include <cstdint>
#include <string>

namespace qm::com {

constexpr Guid IID_IErrorRecord = guid("{4BF9A324-D47A-4F95-A92D-779356211E44}");

// Late-bound names: Number (read and write), Description, Source, Raise(Number, [Source],
// [Description]), Clear.
class IErrorRecord : public IDispatch {
public:
    virtual HRESULT get_Number(std::int32_t *value) = 0;
    virtual HRESULT get_Description(std::string *value) = 0;
    virtual HRESULT get_Source(std::string *value) = 0;
    // Fills the record; the caller then lets its error handling take over.
    virtual HRESULT Raise(std::int32_t number, const char *source, const char *description) = 0;
    virtual HRESULT Clear() = 0;

protected:
    ~IErrorRecord() = default;
};

// The current failure of one thread: number 0 means none. Objects are counted; the record of a
// thread lives as long as the thread or its last holder.
class ErrorRecord final : public IErrorRecord {
public:
    static ComPtr<ErrorRecord> create();
    // The calling thread's record, the one every procedure passes to Context.
    static ErrorRecord &current();

    std::int32_t number() const { return number_; }
    const std::string &description() const { return description_; }
    const std::string &source() const { return source_; }
    void raise(std::int32_t number, std::string source, std::string description);
    void clear();

    HRESULT QueryInterface(const Guid &iid, void **object) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    HRESULT GetTypeInfoCount(std::uint32_t *count) override;
    HRESULT GetTypeInfo(std::uint32_t index, std::uint32_t locale, IUnknown **info) override;
    HRESULT GetIDsOfNames(const Guid &iid, const char *const *names, std::uint32_t count, std::uint32_t locale,
                          DispId *ids) override;
    HRESULT Invoke(DispId member, const Guid &iid, std::uint32_t locale, std::uint16_t flags, DispParams *params,
                   Variant *result, ExceptionInfo *exception, std::uint32_t *argumentError) override;
    HRESULT get_Number(std::int32_t *value) override;
    HRESULT get_Description(std::string *value) override;
    HRESULT get_Source(std::string *value) override;
    HRESULT Raise(std::int32_t number, const char *source, const char *description) override;
    HRESULT Clear() override;

private:
    ErrorRecord() = default;
    ~ErrorRecord() = default;

    std::uint32_t references_ = 1;
    std::int32_t number_ = 0;
    std::string description_;
    std::string source_;
};

// What the program tells about itself. Late-bound names (read only): EXEName, Major, Minor,
// Revision, Title, Path.
class ApplicationInfo final : public IDispatch {
public:
    struct Facts {
        std::string exeName; // the program's file name without extension
        std::int32_t major = 0, minor = 0, revision = 0;
        std::string title;
        std::string path; // the program's folder
    };

    static ComPtr<ApplicationInfo> create(Facts facts);

    const Facts &facts() const { return facts_; }
    void setFacts(Facts facts) { facts_ = std::move(facts); }

    HRESULT QueryInterface(const Guid &iid, void **object) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    HRESULT GetTypeInfoCount(std::uint32_t *count) override;
    HRESULT GetTypeInfo(std::uint32_t index, std::uint32_t locale, IUnknown **info) override;
    HRESULT GetIDsOfNames(const Guid &iid, const char *const *names, std::uint32_t count, std::uint32_t locale,
                          DispId *ids) override;
    HRESULT Invoke(DispId member, const Guid &iid, std::uint32_t locale, std::uint16_t flags, DispParams *params,
                   Variant *result, ExceptionInfo *exception, std::uint32_t *argumentError) override;

private:
    explicit ApplicationInfo(Facts facts) : facts_(std::move(facts)) {}
    ~ApplicationInfo() = default;

    std::uint32_t references_ = 1;
    Facts facts_;
};

} // namespace qm::com

/*
 * Keeps the place of a client's procedure call and reports, saves or raises again the error
 * pending in the client's record. Context stores references to the application and the record with
 * copies of the names; ShowError and SaveError read the record only when called, so what counts is
 * its content at that moment. Early-bound calls reach the methods directly, while late-bound ones
 * go through GetIDsOfNames and Invoke to invokeMember, which unpacks the arguments. The last
 * Release also runs ShowError. Exceptions from reading or reporting are turned into results by
 * guarded.
 */
#include "ErrorTrace.h"

#include "Report.h"
#include "ReportOutput.h"

#include "qm/com/Automation.h"

namespace qm::morvida {
namespace {

using namespace qm::com;

// Raised by the constructor and lowered by the destructor; atomic, so objects created and released
// on different threads keep the count right.
std::atomic<long> objectsAlive{0};

// Dispatch identifiers as morvida.idl gives them.
constexpr DispId IdContext = 0x60030000, IdShowError = 0x60030001, IdSaveError = 0x60030002,
                 IdRethrowSavedError = 0x60030003, IdReadOption = 0x60030004, IdStringToBoolean = 0x60030005,
                 IdStage = 0x68030000, IdSavedErrorNumber = 0x68030001, IdSavedErrorSource = 0x68030002,
                 IdSavedErrorDescription = 0x68030003, IdTRACE = 0x68030004;

// Each identifier given out here needs a case in invokeMember; without one the name resolves but
// the call ends in DISP_E_MEMBERNOTFOUND.
constexpr DispatchName Names[] = {
    {"Context", IdContext},
    {"Stage", IdStage},
    {"ShowError", IdShowError},
    {"SaveError", IdSaveError},
    {"SavedErrorNumber", IdSavedErrorNumber},
    {"SavedErrorSource", IdSavedErrorSource},
    {"SavedErrorDescription", IdSavedErrorDescription},
    {"RethrowSavedError", IdRethrowSavedError},
    {"TRACE", IdTRACE},
    {"ReadOption", IdReadOption},
    {"StringToBoolean", IdStringToBoolean},
};

constexpr const char *Source = "Morvida.ErrorTrace";

// The Basic runtime's "Object variable or With block variable not set".
constexpr std::int32_t ObjectNotSet = 91;

// A copy of the record's values; description and source stay empty when only the number was asked
// for.
struct RecordFacts {
    std::int32_t number = 0;
    std::string description;
    std::string source;
};

// A record of our own kind is read through its interface, which is cheap; any other by name.
RecordFacts readRecord(IDispatch *record, bool numberOnly) {
    RecordFacts facts;
    // `record` must not be null; report and SaveError both test errorRecord_ before they come
    // here.
    if (ComPtr<IErrorRecord> typed = ComPtr<IDispatch>(record).query<IErrorRecord>(IID_IErrorRecord)) {
        typed->get_Number(&facts.number);
        if (!numberOnly) {
            typed->get_Description(&facts.description);
            typed->get_Source(&facts.source);
        }
        return facts;
    }
    facts.number = static_cast<std::int32_t>(getProperty(record, "Number").integer);
    if (!numberOnly) {
        facts.description = getProperty(record, "Description").text;
        facts.source = getProperty(record, "Source").text;
    }
    return facts;
}

std::int32_t integerOf(const Variant &value) {
    return value.type == VarType::R8 ? static_cast<std::int32_t>(value.real) : static_cast<std::int32_t>(value.integer);
}

// Runs `body`, turning a raised failure into the caller's error information and result.
template <class Body>
HRESULT guarded(Body &&body) {
    // No exception may cross a COM call. bad_alloc derives from std::exception, so its handler has
    // to stand before the general one.
    try {
        return body();
    } catch (const Failure &failure) {
        return raise(failure.number(), failure.source().empty() ? Source : failure.source(), failure.description());
    } catch (const std::bad_alloc &) {
        return E_OUTOFMEMORY;
    } catch (const std::exception &failure) {
        return raise(51, Source, failure.what());
    }
}

// Assigning a null pointer to a std::string is undefined, so null becomes the empty text first.
const char *orEmpty(const char *text) { return text ? text : ""; }

} // namespace

ErrorTrace::ErrorTrace() { ++objectsAlive; }
ErrorTrace::~ErrorTrace() { --objectsAlive; }

long ErrorTrace::liveObjects() { return objectsAlive; }

HRESULT ErrorTrace::create(const Guid &iid, void **object) {
    auto *trace = new (std::nothrow) ErrorTrace;
    if (!trace) return E_OUTOFMEMORY;
    // The new object starts with one reference and a successful query adds the caller's. The
    // Release below gives back the first: 1, 2, 1 on success, or 1, 0 for an unknown `iid`, which
    // deletes the object.
    const HRESULT hr = trace->QueryInterface(iid, object);
    trace->Release();
    return hr;
}

HRESULT ErrorTrace::QueryInterface(const Guid &iid, void **object) {
    if (!object) return E_POINTER;
    // All the accepted identifiers get the same pointer, which also keeps the COM rule that an
    // object has one IUnknown identity.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID__ErrorTrace || iid == IID__ErrorTraceEarlier) {
        *object = static_cast<_ErrorTrace *>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

std::uint32_t ErrorTrace::AddRef() { return ++references_; }

std::uint32_t ErrorTrace::Release() {
    const std::uint32_t left = --references_;
    if (left != 0) return left;
    // An error still pending in the held record is reported now, once; a failure of that report
    // has no caller left to go to.
    ERROR_SEVERITY severity = ES_TERMINAL;
    // Runs before the delete because the report needs the held references and names; guarded keeps
    // exceptions from leaving Release.
    ShowError(&severity);
    // Drops the error information a failed report may have left, so that a later call on this
    // thread does not pick it up.
    takeErrorInfo();
    delete this;
    return 0;
}

// A count of zero tells callers there is no type information, in agreement with GetTypeInfo's
// E_NOTIMPL.
HRESULT ErrorTrace::GetTypeInfoCount(std::uint32_t *count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT ErrorTrace::GetTypeInfo(std::uint32_t, std::uint32_t, IUnknown **info) {
    if (info) *info = nullptr;
    return E_NOTIMPL;
}

HRESULT ErrorTrace::GetIDsOfNames(const Guid &, const char *const *names, std::uint32_t count, std::uint32_t,
                                  DispId *ids) {
    return idsOfNames(Names, std::size(Names), names, count, ids);
}

HRESULT ErrorTrace::Invoke(DispId member, const Guid &, std::uint32_t, std::uint16_t flags, DispParams *params,
                           Variant *result, ExceptionInfo *exception, std::uint32_t *) {
    // Stands in for a null `params`, so a call without arguments needs no special case further on.
    DispParams none;
    const HRESULT hr = invokeMember(member, flags, params ? *params : none, result);
    // A failure with error information becomes DISP_E_EXCEPTION and its details move to the
    // caller. One without it, such as DISP_E_BADPARAMCOUNT, goes back unchanged.
    if (failed(hr) && exception) {
        if (std::optional<ExceptionInfo> info = takeErrorInfo()) {
            *exception = std::move(*info);
            return DISP_E_EXCEPTION;
        }
    }
    return hr;
}

// Arguments are taken in declaration order: for Context, index 0 is objApp and index 4 is
// strStage.
HRESULT ErrorTrace::invokeMember(DispId member, std::uint16_t flags, DispParams &params, Variant *result) {
    std::vector<Variant> &args = params.arguments;
    // Null for an argument that is missing or not a string; the pointer is good only while
    // `params` keeps its text.
    auto text = [&](std::size_t i) -> const char * {
        return i < args.size() && args[i].type == VarType::Bstr ? args[i].text.c_str() : nullptr;
    };
    // Returns an owning pointer; in the Context case the temporary lives until that call has
    // returned, by which time Context holds its own reference.
    auto dispatch = [&](std::size_t i) -> ComPtr<IDispatch> {
        return i < args.size() && args[i].object ? args[i].object.query<IDispatch>(IID_IDispatch) : nullptr;
    };
    Variant ignored;
    // Lets the cases write a value even when the caller wants none.
    Variant &out = result ? *result : ignored;
    switch (member) {
    case IdContext:
        // The stage may be left out: with four arguments text(4) is null and the stage becomes
        // empty.
        if (args.size() < 4) return DISP_E_BADPARAMCOUNT;
        return Context(dispatch(0).get(), dispatch(1).get(), text(2), text(3), text(4));
    case IdStage:
        // Stage can only be set, so a late-bound read is answered as an unknown member.
        if (!(flags & DISPATCH_PROPERTYPUT)) return DISP_E_MEMBERNOTFOUND;
        return args.empty() ? DISP_E_BADPARAMCOUNT : put_Stage(text(0));
    case IdShowError: {
        auto severity = static_cast<ERROR_SEVERITY>(args.empty() ? ES_WARNING : integerOf(args[0]));
        return ShowError(&severity);
    }
    case IdSaveError: return SaveError();
    case IdSavedErrorNumber: {
        std::int32_t number = 0;
        get_SavedErrorNumber(&number);
        out = Variant::int32(number);
        return S_OK;
    }
    case IdSavedErrorSource:
    case IdSavedErrorDescription:
        out = Variant::string(member == IdSavedErrorSource ? savedSource_ : savedDescription_);
        return S_OK;
    case IdRethrowSavedError: return RethrowSavedError();
    case IdTRACE: {
        if (!(flags & DISPATCH_PROPERTYPUT)) return DISP_E_MEMBERNOTFOUND;
        if (args.empty()) return DISP_E_BADPARAMCOUNT;
        VariantBool flag = args[0].integer != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return put_TRACE(&flag);
    }
    // This and the next case answer without calling their methods, so a change to either constant
    // has to be made in both places.
    case IdReadOption: out = Variant(); return S_OK;
    case IdStringToBoolean: out = Variant::boolean(false); return S_OK;
    default: return DISP_E_MEMBERNOTFOUND;
    }
}

HRESULT ErrorTrace::Context(IDispatch *objApp, IDispatch *objErr, const char *ComponentName, const char *MemberNAme,
                            const char *strStage) {
    // A new Context replaces the earlier references and names but leaves the values kept by
    // SaveError as they are.
    application_ = ComPtr<IDispatch>(objApp);
    errorRecord_ = ComPtr<IDispatch>(objErr);
    componentName_ = orEmpty(ComponentName);
    memberName_ = orEmpty(MemberNAme);
    return put_Stage(strStage);
}

HRESULT ErrorTrace::put_Stage(const char *text) {
    stage_ = orEmpty(text);
    return S_OK;
}

HRESULT ErrorTrace::ShowError(ERROR_SEVERITY *) {
    return guarded([&] {
        report();
        return S_OK;
    });
}

// Can throw, so it is to be called through guarded, as ShowError does.
void ErrorTrace::report() {
    if (!errorRecord_) return;
    // The number alone is read first, since this runs at every final Release and a record holding
    // 0 needs no texts.
    if (readRecord(errorRecord_.get(), true).number == 0) return;
    const RecordFacts error = readRecord(errorRecord_.get(), false);
    ReportFacts facts;
    facts.number = error.number;
    facts.description = error.description;
    facts.exeName = getProperty(application_.get(), "EXEName").text;
    facts.major = integerOf(getProperty(application_.get(), "Major"));
    facts.minor = integerOf(getProperty(application_.get(), "Minor"));
    facts.revision = integerOf(getProperty(application_.get(), "Revision"));
    facts.component = componentName_;
    facts.member = memberName_;
    facts.stage = stage_;
    facts.dateTime = generalDateNow();
    const std::string text = reportText(facts);
    // Must come before presentReport, which is given the title from this thread's store.
    setLastReportTitle(reportTitle(facts));
    presentReport(lastReportTitle(), text);
}

HRESULT ErrorTrace::SaveError() {
    return guarded([&] {
        if (!errorRecord_) throw Failure(ObjectNotSet, "Object variable or With block variable not set", Source);
        // Read into a local first: if reading throws, the previously saved error stays whole.
        RecordFacts error = readRecord(errorRecord_.get(), false);
        savedNumber_ = error.number;
        savedDescription_ = std::move(error.description);
        savedSource_ = std::move(error.source);
        return S_OK;
    });
}

HRESULT ErrorTrace::get_SavedErrorNumber(std::int32_t *value) {
    if (!value) return E_POINTER;
    *value = savedNumber_;
    return S_OK;
}

HRESULT ErrorTrace::get_SavedErrorSource(std::string *value) {
    if (!value) return E_POINTER;
    *value = savedSource_;
    return S_OK;
}

HRESULT ErrorTrace::get_SavedErrorDescription(std::string *value) {
    if (!value) return E_POINTER;
    *value = savedDescription_;
    return S_OK;
}

HRESULT ErrorTrace::RethrowSavedError() {
    // Number 0 cannot be raised; the Basic runtime answers "Invalid procedure call or argument".
    if (savedNumber_ == 0) return raise(5, Source, "Invalid procedure call or argument");
    // Sets the error record for code that looks there; the return below serves callers that test
    // the result.
    ErrorRecord::current().raise(savedNumber_, savedSource_, savedDescription_);
    return raise(savedNumber_, savedSource_, savedDescription_);
}

HRESULT ErrorTrace::put_TRACE(VariantBool *flag) {
    if (!flag) return E_POINTER;
    // Any value but VARIANT_FALSE counts as on, 1 as well as -1.
    trace_ = *flag != VARIANT_FALSE;
    return S_OK;
}

HRESULT ErrorTrace::ReadOption(std::string *, std::string *, Variant *, Variant *value) {
    if (!value) return E_POINTER;
    *value = Variant();
    return S_OK;
}

HRESULT ErrorTrace::StringToBoolean(const char *, VariantBool *value) {
    if (!value) return E_POINTER;
    *value = VARIANT_FALSE;
    return S_OK;
}

} // namespace qm::morvida

/*
 * Reports a procedure's failure to the installed ErrorReporter or, when there is none, through the
 * Morvida.ErrorTrace COM object. A ProcedureTrace creates that object on its first such report and
 * holds it until its own destruction, so procedures that succeed never need one. The reporter and
 * the report count are shared by the whole program, while the application information object
 * exists once per thread. When the COM object cannot be created, the program ends.
 */
#include "common/ProcedureTrace.h"

#include "qm/TerminalText.h"

#include "common/AppInfo.h"
#include "common/UserMessage.h"

#include "qm/com/Automation.h"
#include "qm/morvida/Morvida.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace qm {
namespace {

constexpr const char *EntryPoint = "Entry Point";

// Counts reports made by reportToStandardError only; the fallback text written when ShowError
// fails is not included.
std::size_t &standardErrorReports() {
    static std::size_t reports = 0;
    return reports;
}

void reportToStandardError(const ErrorReport &report) {
    ++standardErrorReports();
    std::cerr << terminalSafe(report.module + "." + report.procedure + " (" + report.stage + "): error " +
                              std::to_string(report.number) + ": " + report.description)
              << "\n";
}

ErrorReporter &currentReporter() {
    static ErrorReporter reporter;
    return reporter;
}

// "0.1" and the like; missing parts are 0.
void parseVersion(const std::string &text, com::ApplicationInfo::Facts &facts) {
    std::int32_t *parts[] = {&facts.major, &facts.minor, &facts.revision};
    // For "0.1" the first dot is at 1, so major is 0 and the next part starts at 2. No dot
    // follows, so the rest, "1", becomes minor and the position moves to 4, past the end.
    std::size_t at = 0;
    for (std::int32_t *part : parts) {
        *part = 0;
        // Starting a substr beyond the end would throw.
        if (at > text.size()) break;
        const std::size_t dot = text.find('.', at);
        *part = std::atoi(text.substr(at, dot - at).c_str());
        at = dot == std::string::npos ? text.size() + 1 : dot + 1;
    }
}

com::ApplicationInfo::Facts applicationFacts() {
    com::ApplicationInfo::Facts facts;
    std::error_code error;
    // With the error code passed, a failed read gives an empty path instead of an exception, and
    // the name and folder are then empty.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    facts.exeName = program.stem().string();
    facts.path = program.parent_path().string();
    facts.title = AppTitle();
    parseVersion(AppVersion(), facts);
    return facts;
}

// The application information object of this thread; its title and version follow AppInfo,
// which start-up may change, so they are read again before each report.
com::ApplicationInfo &applicationInfo() {
    thread_local com::ComPtr<com::ApplicationInfo> object = com::ApplicationInfo::create(applicationFacts());
    return *object;
}

void refreshApplicationInfo() {
    com::ApplicationInfo &app = applicationInfo();
    // Starts from the facts already held, so the executable's name and folder stay and only title
    // and version change.
    com::ApplicationInfo::Facts facts = app.facts();
    facts.title = AppTitle();
    parseVersion(AppVersion(), facts);
    app.setFacts(std::move(facts));
}

[[noreturn]] void endProgram(const std::string &why) {
    showMessage(why + "\nThe program cannot report errors without it and ends now.", MessageIcon::Critical, AppTitle());
    // quick_exit runs no static destructors, so buffered output must be flushed by hand first.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    // Without unwinding: the failing procedure may sit anywhere, windows and all.
    std::quick_exit(ErrorTraceMissingExitStatus);
}

// Returns a reference that the caller must release. The result needs no failure check, because
// endProgram does not return.
morvida::_ErrorTrace *createErrorTrace() {
    void *object = nullptr;
    com::HRESULT hr =
        com::createInstance(morvida::CLSID_ErrorTrace, morvida::IID__ErrorTrace, &object, morvida::ProgId);
    if (com::failed(hr)) {
        // The procedure's handler would try the same creation once more before giving up.
        std::optional<com::ExceptionInfo> first = com::takeErrorInfo();
        hr = com::createInstance(morvida::CLSID_ErrorTrace, morvida::IID__ErrorTrace, &object, morvida::ProgId);
        if (com::failed(hr)) {
            std::optional<com::ExceptionInfo> info = com::takeErrorInfo();
            // The second attempt's description is preferred; the first one's serves only when the
            // second left none.
            if (!info) info = first;
            endProgram(info ? info->description : "The error trace Morvida.ErrorTrace cannot be created");
        }
    }
    return static_cast<morvida::_ErrorTrace *>(object);
}

} // namespace

// Hands back the previous reporter so that a caller can restore it. An empty reporter switches
// reporting to the COM object.
ErrorReporter setErrorReporter(ErrorReporter reporter) { return std::exchange(currentReporter(), std::move(reporter)); }

ErrorReporter standardErrorReporter() { return reportToStandardError; }

std::size_t standardErrorReportCount() { return standardErrorReports(); }

void requireErrorTrace() {
    if (currentReporter()) return;
    // Created only to prove that it can be, and released at once; a failure ends the program here
    // rather than at the first error.
    createErrorTrace()->Release();
}

ProcedureTrace::ProcedureTrace(std::string module, std::string procedure)
    : module_(std::move(module)), procedure_(std::move(procedure)), stage_(EntryPoint) {}

ProcedureTrace::~ProcedureTrace() {
    // The handler has cleared the error record, so the release shows nothing.
    if (trace_) trace_->Release();
}

morvida::_ErrorTrace *ProcedureTrace::errorTrace() const {
    if (trace_) return trace_;
    trace_ = createErrorTrace();
    // Context receives the addresses of this thread's application information and current error
    // record, so report can update both later without calling it again. The stage given here is
    // replaced by put_Stage before each report.
    trace_->Context(&applicationInfo(), &com::ErrorRecord::current(), module_.c_str(), procedure_.c_str(), EntryPoint);
    return trace_;
}

void ProcedureTrace::report(std::int32_t number, const std::string &description, const std::string &source,
                            std::int32_t severity) const {
    morvida::_ErrorTrace *trace = errorTrace();
    trace->put_Stage(stage_.c_str());
    refreshApplicationInfo();
    com::ErrorRecord &record = com::ErrorRecord::current();
    // The record must be filled before ShowError and is cleared right after it, even on failure,
    // so that no old error is left for the next report or the release.
    record.raise(number, source, description);
    // ShowError takes the severity by address; the local copy keeps the caller's value out of its
    // reach.
    auto level = static_cast<morvida::ERROR_SEVERITY>(severity);
    const com::HRESULT hr = trace->ShowError(&level);
    record.clear();
    if (com::failed(hr)) {
        // The handler has no caller to pass this to: the failure of the report itself is written out.
        const std::optional<com::ExceptionInfo> info = com::takeErrorInfo();
        std::cerr << module_ << "." << procedure_ << ": the error report could not be shown: "
                  << (info ? info->description : "error " + std::to_string(hr)) << "\n";
    }
}

void ProcedureTrace::ShowError(const Failure &failure, std::int32_t severity) const {
    if (const ErrorReporter &reporter = currentReporter()) {
        reporter({module_, procedure_, stage_, failure.number(), failure.description(), failure.source(), severity});
        return;
    }
    report(failure.number(), failure.description(), failure.source(), severity);
}

void ProcedureTrace::ShowNotice(const Failure &failure) const {
    // With a reporter installed, a notice becomes a full report with stage and number; otherwise
    // only its description appears, in a warning box.
    if (currentReporter()) {
        ShowError(failure);
        return;
    }
    showMessage(failure.description(), MessageIcon::Warning, AppTitle());
}

void ProcedureTrace::ShowError(const std::exception &failure, std::int32_t severity) const {
    if (const ErrorReporter &reporter = currentReporter()) {
        reporter({module_, procedure_, stage_, 0, failure.what(), {}, severity});
        return;
    }
    // A reporter receives number 0 for any standard exception, but the COM object gets 7 for
    // bad_alloc and types derived from it, and 51 for the rest.
    const bool memory = dynamic_cast<const std::bad_alloc *>(&failure) != nullptr;
    report(memory ? 7 : 51, failure.what(), {}, severity);
}

} // namespace qm

#pragma once
// The error trace that every procedure keeps: opened on entry with its module and procedure
// name, given a stage text before each notable step, and told about the failure that its one
// error handler caught.
//
// Reports go to an ErrorTrace object of the error-trace library Morvida, created by its class
// identifier when the call first needs it, which is its first ShowError: the object is then
// given Context (application information, the thread's error record, module, procedure, "Entry
// Point") and the stage the procedure reached, exactly as if it had been told on entry and at
// every Stage, and it is released when the ProcedureTrace goes. Procedures that do not fail so
// pay only for two short strings, which keeps the convention out of document runs.
//
// When Morvida cannot be created (not registered, library missing) the program ends with an
// error message, since no failure could be reported without it (ErrorTraceMissingExitStatus);
// start-up calls requireErrorTrace() so that this happens at once, not at the first failure.
//
// An installed reporter (setErrorReporter) takes every report instead and no ErrorTrace is
// created: tests and diagnostic runs use it, and the headless command can write to standard error.

#include "qm/Failure.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace qm {

namespace morvida {
class _ErrorTrace;
}

constexpr std::int32_t ES_TERMINAL = 1;
constexpr std::int32_t ES_WARNING = 2;

// The exit status of a program that ends because the error trace cannot be created.
constexpr int ErrorTraceMissingExitStatus = 70;

struct ErrorReport {
    std::string module;
    std::string procedure;
    std::string stage;
    std::int32_t number = 0;
    std::string description;
    std::string source;
    std::int32_t severity = ES_WARNING;
};

using ErrorReporter = std::function<void(const ErrorReport &)>;

// Replaces the reporter (an empty one: reports go to Morvida); returns the previous one so that
// tests can put it back.
ErrorReporter setErrorReporter(ErrorReporter reporter);
// One line per report on standard error: "module.procedure (stage): error number: description".
ErrorReporter standardErrorReporter();
// How many reports standardErrorReporter() has written: a headless run that reported errors did
// not write all it should have, and says so by its exit status.
std::size_t standardErrorReportCount();

// Creates and releases one ErrorTrace, ending the program as above when that fails. Does nothing
// while a reporter is installed.
void requireErrorTrace();

class ProcedureTrace {
public:
    ProcedureTrace(std::string module, std::string procedure);
    ~ProcedureTrace();
    ProcedureTrace(const ProcedureTrace &) = delete;
    ProcedureTrace &operator=(const ProcedureTrace &) = delete;

    void Stage(std::string text) { stage_ = std::move(text); }
    const std::string &stage() const { return stage_; }

    // Puts the failure into the thread's error record, shows it, clears the record.
    void ShowError(const Failure &failure, std::int32_t severity = ES_WARNING) const;
    // For failures that are not ours (std::bad_alloc and the like): an installed reporter gets
    // number 0; the error trace, to which 0 means "no error", gets 7 for memory, else 51.
    void ShowError(const std::exception &failure, std::int32_t severity = ES_WARNING) const;
    // A fault in what the user stored (a setting that does not convert), not in the program: an
    // installed reporter takes it as any report; the window shows it as a warning message, since
    // the error trace's display would call it an unexpected program error.
    void ShowNotice(const Failure &failure) const;

private:
    morvida::_ErrorTrace *errorTrace() const;
    void report(std::int32_t number, const std::string &description, const std::string &source,
                std::int32_t severity) const;

    std::string module_;
    std::string procedure_;
    std::string stage_;
    mutable morvida::_ErrorTrace *trace_ = nullptr;
};

// The one error handler of a procedure: runs `body` and shows what fails through `trace` with
// ES_WARNING, so that the caller goes on as if the call had succeeded.
template <class Body>
void runReported(ProcedureTrace &trace, Body &&body) {
    try {
        std::forward<Body>(body)();
    } catch (const Failure &failure) {
        trace.ShowError(failure);
    } catch (const std::exception &failure) {
        trace.ShowError(failure);
    }
}

// The same for a procedure with a result: what `body` returns, or `fallback` when it fails.
template <class T, class Body>
T runReported(ProcedureTrace &trace, T fallback, Body &&body) {
    runReported(trace, [&] { fallback = std::forward<Body>(body)(); });
    return fallback;
}

// The same under an error trace of its own, which `body` is given to set its stages on.
template <class Body>
void runTraced(std::string module, std::string procedure, Body &&body) {
    ProcedureTrace trace(std::move(module), std::move(procedure));
    runReported(trace, [&] { body(trace); });
}

// Swallows any failure: for steps that are attempted on their own and skipped when they fail.
template <class Body>
void runQuietly(Body &&body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (...) {
    }
}

} // namespace qm

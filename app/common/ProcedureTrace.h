#pragma once
// The error trace that every procedure keeps: opened on entry with its module and procedure
// name, given a stage text before each notable step, and told about the failure that its one
// error handler caught. Reports go to the installed reporter (the error-trace library once it is
// loaded; standard error until then), so procedures never depend on who shows the report.

#include "qm/Failure.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qm {

constexpr std::int32_t ES_TERMINAL = 1;
constexpr std::int32_t ES_WARNING = 2;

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

// Replaces the reporter; returns the previous one so that tests can put it back.
ErrorReporter setErrorReporter(ErrorReporter reporter);

class ProcedureTrace {
public:
    ProcedureTrace(std::string module, std::string procedure);

    void Stage(std::string text) { stage_ = std::move(text); }
    const std::string &stage() const { return stage_; }

    void ShowError(const Failure &failure, std::int32_t severity = ES_WARNING) const;
    // For failures that are not ours (std::bad_alloc and the like): reported with number 0.
    void ShowError(const std::exception &failure, std::int32_t severity = ES_WARNING) const;

private:
    std::string module_;
    std::string procedure_;
    std::string stage_;
};

} // namespace qm

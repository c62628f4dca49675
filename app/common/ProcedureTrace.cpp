#include "ProcedureTrace.h"

#include <iostream>

namespace qm {
namespace {

void reportToStandardError(const ErrorReport &report) {
    std::cerr << report.module << "." << report.procedure << " (" << report.stage << "): error "
              << report.number << ": " << report.description << "\n";
}

ErrorReporter &currentReporter() {
    static ErrorReporter reporter = reportToStandardError;
    return reporter;
}

} // namespace

ErrorReporter setErrorReporter(ErrorReporter reporter) {
    ErrorReporter previous = std::move(currentReporter());
    currentReporter() = reporter ? std::move(reporter) : ErrorReporter(reportToStandardError);
    return previous;
}

ProcedureTrace::ProcedureTrace(std::string module, std::string procedure)
    : module_(std::move(module)), procedure_(std::move(procedure)), stage_("Entry Point") {}

void ProcedureTrace::ShowError(const Failure &failure, std::int32_t severity) const {
    currentReporter()({module_, procedure_, stage_, failure.number(), failure.description(), failure.source(), severity});
}

void ProcedureTrace::ShowError(const std::exception &failure, std::int32_t severity) const {
    currentReporter()({module_, procedure_, stage_, 0, failure.what(), {}, severity});
}

} // namespace qm

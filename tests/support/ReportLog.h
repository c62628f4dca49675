#pragma once
// Every error report made while a ReportLog lives, in order; the reporter before it comes back
// at the end.

#include "common/ProcedureTrace.h"

#include <vector>

namespace qm::testing {

class ReportLog {
public:
    ReportLog() : previous_(qm::setErrorReporter([this](const qm::ErrorReport &r) { reports.push_back(r); })) {}
    ~ReportLog() { qm::setErrorReporter(previous_); }
    ReportLog(const ReportLog &) = delete;
    ReportLog &operator=(const ReportLog &) = delete;
    std::vector<qm::ErrorReport> reports;

private:
    qm::ErrorReporter previous_;
};

} // namespace qm::testing

#pragma once
// The report that ShowError composes: ten lines, each ended by CR LF, with labels 16 characters
// wide, and its title. The title last composed is kept per thread; the report dialog derives its
// mail subject from it.

#include <cstdint>
#include <string>

namespace qm::morvida {

struct ReportFacts {
    std::int32_t number = 0;
    std::string description;
    std::string exeName;
    std::int32_t major = 0, minor = 0, revision = 0;
    std::string component;
    std::string member;
    std::string stage;
    std::string dateTime;
};

std::string reportText(const ReportFacts &facts);
// EXEName " version " Major "." Minor "." Revision
std::string reportTitle(const ReportFacts &facts);

// The local date and time in the general date format: the locale's short date, then its long time.
std::string generalDateNow();

void setLastReportTitle(std::string title);
const std::string &lastReportTitle();

} // namespace qm::morvida

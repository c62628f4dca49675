/*
 * Reduces the list of changes to at most one finding about the version number, plus a suggested
 * version. checkVersionPolicy asks whether something breaks and whether something was added, and
 * tests the break first, so additions beside a break are not judged. PolicyResult::violated then
 * reads the impact of that finding.
 */
#include "DiffPolicy.h"

#include <algorithm>

namespace qm::cli {

using compare::Change;
using compare::Impact;
using compare::Rule;

namespace {

// What a client compiled against the new build may use and one compiled against the old may not.
bool isAddition(Rule rule) {
    // A rule not listed here counts as no addition, so its changes alone never ask for a new minor
    // version.
    switch (rule) {
    case Rule::TypeAdded:
    case Rule::MemberAdded:
    case Rule::InterfaceAdded:
    case Rule::EventInterfaceAdded:
    case Rule::OptionalParameterAppended:
    case Rule::MadeCreatable:
    case Rule::MadeAggregatable: return true;
    default: return false;
    }
}

// The minor number counts only under equal major numbers: 1.9 is below 2.0.
bool operator<(LibraryVersion a, LibraryVersion b) {
    return a.major != b.major ? a.major < b.major : a.minor < b.minor;
}

} // namespace

bool PolicyResult::violated() const {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Change &c) { return c.impact == Impact::PolicyError; });
}

PolicyResult checkVersionPolicy(const std::string &libraryName, LibraryVersion older, LibraryVersion newer,
                                const std::vector<Change> &changes) {
    const bool breaks =
        std::any_of(changes.begin(), changes.end(), [](const Change &c) { return c.impact == Impact::Breaking; });
    const bool adds = std::any_of(changes.begin(), changes.end(), [](const Change &c) { return isAddition(c.rule); });
    PolicyResult result;
    result.suggested = newer;
    const std::string versions = older.text() + " -> " + newer.text();
    // Only a higher major number answers a break: 1.4 -> 1.5 gets the suggestion 2.0, while 1.4 ->
    // 2.0 passes.
    if (breaks && newer.major <= older.major) {
        result.suggested = {static_cast<std::uint16_t>(older.major + 1), 0};
        result.findings.push_back(compare::makeChange(Rule::BreakWithoutNewMajorVersion, "Library", libraryName, "",
                                                      versions + "; suggested " + result.suggested.text()));
    } else if (!breaks && adds && !(older < newer)) {
        // Counted from the older version: 1.4 -> 1.4 with an addition suggests 1.5, and so does
        // 1.4 -> 1.3.
        result.suggested = {older.major, static_cast<std::uint16_t>(older.minor + 1)};
        result.findings.push_back(compare::makeChange(Rule::AdditionWithoutNewMinorVersion, "Library", libraryName, "",
                                                      versions + "; suggested " + result.suggested.text()));
    }
    return result;
}

} // namespace qm::cli

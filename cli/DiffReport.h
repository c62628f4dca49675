#pragma once
// The reports of a comparison: text for a terminal, JSON (docs/diff-schema.md) for scripts,
// SARIF 2.1.0 and JUnit XML for CI services, Markdown for a pull-request comment. All say the
// same: whether both builds were read whole, every finding with its rule, the suppressed ones
// with their reasons, stale suppressions, the version policy and the exit status.

#include "DiffPolicy.h"
#include "DiffSuppressions.h"

#include "engine/LibraryComparison.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace qm::cli {

struct DiffSide {
    std::string source; // the file or registration as the user named it
    std::string file;   // the file read, also for a registration
    const typelib::TypeLibraryInfo &library;
};

struct DiffOutcome {
    DiffSide older, newer;
    compare::Comparison comparison; // the findings that count, and the reader's warnings
    std::vector<SuppressedChange> suppressed;
    std::vector<Suppression> stale;
    std::optional<PolicyResult> policy; // with --policy
    bool allowIncomplete = false;
    int status = 0;
};

std::string versionOf(const typelib::Library &model);

void writeDiffText(const DiffOutcome &outcome, std::ostream &out);
void writeDiffJson(const DiffOutcome &outcome, std::ostream &out);
void writeDiffSarif(const DiffOutcome &outcome, std::ostream &out);
void writeDiffJunit(const DiffOutcome &outcome, std::ostream &out);
void writeDiffMarkdown(const DiffOutcome &outcome, std::ostream &out);

// What the exit status means, in the words of --help: "at least one change breaks compiled clients".
const char *statusMeaning(int status);

} // namespace qm::cli

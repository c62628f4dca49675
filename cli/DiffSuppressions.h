#pragma once
// Accepted findings of quillmark-doc diff: a suppression file names a rule, a type and
// optionally a member, each with the reason it is accepted. Suppressed findings are reported
// apart and do not count toward the exit status; a suppression that matches nothing is stale.
//
// The file is JSON (docs/diff-schema.md):
//   {"suppressions": [{"rule": "QM-B010", "type": "IShape", "member": "Area",
//                      "reason": "Area was never shipped to customers"}]}
// "rule" is an identifier or a name; "member" left out matches the type and all its members.

#include "engine/LibraryComparison.h"
#include "qm/Expected.h"

#include <string>
#include <vector>

namespace qm::cli {

struct Suppression {
    compare::Rule rule = compare::Rule::DeclarationChanged;
    std::string type;
    std::string member; // "" for any
    std::string reason;
    int entry = 0; // its place in the file, from 1, for messages
};

struct SuppressedChange {
    compare::Change change;
    std::string reason;
};

// The suppressions of `path`, or what is wrong with the file (naming it and the entry).
Expected<std::vector<Suppression>> readSuppressions(const std::string &path);

// Moves every change a suppression matches from `changes` to the result; `stale` receives the
// suppressions that matched nothing.
std::vector<SuppressedChange> applySuppressions(const std::vector<Suppression> &suppressions,
                                                std::vector<compare::Change> &changes, std::vector<Suppression> &stale);

} // namespace qm::cli

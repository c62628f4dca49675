#pragma once
// The version policy of quillmark-doc diff --policy: the new build's version must say what the
// changes do. The registry's loader gives a client the highest minor version of the major
// version it was compiled against, so a break under the same major version reaches every such
// client silently: that is an error. Additions without a new minor version are a note.

#include "engine/LibraryComparison.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qm::cli {

struct LibraryVersion {
    std::uint16_t major = 0, minor = 0;
    std::string text() const { return std::to_string(major) + "." + std::to_string(minor); }
};

struct PolicyResult {
    std::vector<compare::Change> findings; // QM-P rules, as changes of the library
    LibraryVersion suggested;              // the lowest version the changes allow, or the new one
    bool violated() const;
};

// Judges `newer` against `older` over the changes that count (suppressed ones left out).
PolicyResult checkVersionPolicy(const std::string &libraryName, LibraryVersion older, LibraryVersion newer,
                                const std::vector<compare::Change> &changes);

} // namespace qm::cli

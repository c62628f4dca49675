#pragma once
// quillmark-doc diff: compares two builds of a type library and says what changed and whether
// clients compiled against the older build still work with the newer one.

#include "qm/Expected.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qm::cli {

// One side of a comparison: a file ("file\N" for the Nth resource of a PE file), or a library
// registered under HKEY_CLASSES_ROOT\TypeLib.
struct DiffInput {
    std::string file;                   // empty when registered
    std::string guid;                   // "{...}" when registered
    std::optional<std::string> version; // "1.0" (registry form, hexadecimal parts)
};

enum class DiffFormat : std::uint8_t { Text, Json, Sarif, Junit, Markdown };

struct DiffRequest {
    DiffInput older, newer;
    DiffFormat format = DiffFormat::Text;
    bool allowIncomplete = false; // --allow-incomplete
    std::string suppressions;     // --suppressions FILE, "" for none
    bool policy = false;          // --policy
};

// Exit status of a comparison of two builds read whole: nothing changed, only compatible changes,
// at least one break. A side read with warnings gives IncompleteComparison unless the request
// allows it; --policy gives PolicyViolated for a break without a new major version. Suppressed
// findings do not count.
constexpr int NoChanges = 0, CompatibleChanges = 3, BreakingChanges = 4, IncompleteComparison = 5, PolicyViolated = 6;

// The request, or what is wrong with the arguments (after "diff").
Expected<DiffRequest> parseDiffArguments(const std::vector<std::string> &args);

// Compares and writes the report to standard output; returns the exit status (above, or 2 when a
// build or the suppression file cannot be read, with the reason on standard error).
int runDiff(const DiffRequest &request);

} // namespace qm::cli

#pragma once
// quillmark-doc diff: compares two builds of a type library and says what changed and whether
// clients compiled against the older build still work with the newer one.

#include "qm/Expected.h"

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

struct DiffRequest {
    DiffInput older, newer;
    bool json = false;
};

// Exit status of a comparison: nothing changed, only compatible changes, at least one break.
constexpr int NoChanges = 0, CompatibleChanges = 3, BreakingChanges = 4;

// The request, or what is wrong with the arguments (after "diff").
Expected<DiffRequest> parseDiffArguments(const std::vector<std::string> &args);

// Compares and writes the report to standard output; returns the exit status (0, 3 or 4, or 2
// when a build cannot be read, with the reason on standard error).
int runDiff(const DiffRequest &request);

} // namespace qm::cli

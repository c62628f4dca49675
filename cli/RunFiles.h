#pragma once
// What a document run reads and writes, checked before it starts: an input that cannot be a
// library file, and an output that cannot be written or would overwrite an input of the run.

#include <optional>
#include <string>
#include <vector>

namespace qm::cli {

// Why `file` cannot be opened as a library ("no such file", "is a folder, not a library file",
// "is not a regular file"); none when it can be tried. A "file\N" resource suffix is allowed.
std::optional<std::string> inputFileProblem(const std::string &file);

// Why the run must not write `output` (for paged HTML: its page files), "cannot write OUT: ...";
// none when it may. Refused: a folder, a device or other file that is not a regular one, an
// existing file that may not be written, a folder that does not exist, and any of `inputs`
// (also through a link or a "file\N" suffix).
std::optional<std::string> outputProblem(const std::string &output, bool pagedHtml,
                                         const std::vector<std::string> &inputs);

} // namespace qm::cli

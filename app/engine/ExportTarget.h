#pragma once
// Whether a run may write its export file, checked before the run starts: a run of minutes should
// not end by finding the file unwritable, and must never write over a file it reads.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qm::ui {
class ComponentNodes;
}

namespace qm::engine {

class clsPrint;

// Why the run must not write `output` in export format `format` (for paged HTML: it and its page
// files), as "cannot write OUT: reason"; none when it may. Refused: a folder, a device or other
// file that is not a regular one, an existing file that may not be written, a folder that does
// not exist, and any of `inputs` (also through a link or a "file\N" resource suffix). A site
// (ExportHtmlSite) is the other way round: `output` is its folder, which may exist or be made in
// a folder that does, and must not be a file.
std::optional<std::string> exportTargetProblem(const std::string &output, std::int32_t format,
                                               const std::vector<std::string> &inputs);

// Every file a run over `nodes` and `fileBox` reads: the files of the ticked libraries and
// controls, the file box's files, the cover sheet and the earlier build of the options.
std::vector<std::string> runInputs(clsPrint &engine, const ui::ComponentNodes &nodes,
                                   const std::vector<std::string> &fileBox);

} // namespace qm::engine

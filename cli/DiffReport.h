#pragma once
// The report of a comparison: text for a terminal, or JSON (docs/diff-schema.md) for scripts.

#include "engine/LibraryComparison.h"

#include <ostream>
#include <string>

namespace qm::cli {

struct DiffSide {
    std::string source; // the file or registration as the user named it
    const typelib::TypeLibraryInfo &library;
};

void writeDiffText(const DiffSide &older, const DiffSide &newer, const compare::Comparison &comparison,
                   std::ostream &out);
void writeDiffJson(const DiffSide &older, const DiffSide &newer, const compare::Comparison &comparison,
                   std::ostream &out);

} // namespace qm::cli

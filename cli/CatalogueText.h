#pragma once
// What `quillmark-doc catalogue` prints: each catalogue table under a heading line naming it,
// then one line per row from row 1, its number and its columns separated by tabs, every column
// escaped as the declaration lines are (docs/dump-schema.md).

#include "catalogue/Catalogue.h"

#include <ostream>

namespace qm::cli {

void writeCatalogue(const qm::ui::TextTable &typeLibraries, const qm::ui::TextTable &controls, std::ostream &out);

} // namespace qm::cli

#pragma once
// Where the user manual lies: "manual/index.html" in the data folder ($QUILLMARK_DATA_DIR, else
// the data folder the program was built with); in a source tree, docs/manual/index.html beside it.

#include <string>

namespace qm::ui {

// The first of the two places that holds the manual; the data folder's when neither does.
std::string helpFilePath();

} // namespace qm::ui

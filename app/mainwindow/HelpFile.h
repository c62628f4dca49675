#pragma once
// Where the user manual lies: manual/index.html in the data folder (qm/DataFolder.h), which the
// build tree and an install both fill from docs/manual.

#include <string>

namespace qm::ui {

std::string helpFilePath();

} // namespace qm::ui

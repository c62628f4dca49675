/*
 * Joins the path afresh on each call, without checking that it exists.
 */
#include "mainwindow/HelpFile.h"

#include "qm/DataFolder.h"

namespace qm::ui {

std::string helpFilePath() { return (dataFolder() / "manual" / "index.html").string(); }

} // namespace qm::ui

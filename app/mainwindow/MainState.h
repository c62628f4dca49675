#pragma once
// State of the main window that other procedures read.

namespace qm::ui {

// True while start-up runs (until the component tree is loaded): the toolbar and the File menu
// ignore commands meanwhile. A start-up that fails before the end leaves it true.
extern bool TreeLoading;

} // namespace qm::ui

#pragma once
// The options dialog's life in the program: start-up loads it hidden (drawing its first sample
// page), the Options command shows it modally, and closing it unloads it, so that the next
// Options command loads it afresh.

class QWidget;

namespace qm::options::windows {

class frmOptions;

// Loads the dialog hidden, unless it is loaded already.
void loadOptionsDialog();
// Shows the dialog modally over `owner`, loading it first when needed; unloads it when it closes.
void showOptionsDialog(QWidget *owner);
// The loaded dialog; null when none is loaded.
frmOptions *loadedOptionsDialog();
// Unloads the dialog if one is loaded.
void unloadOptionsDialog();

} // namespace qm::options::windows

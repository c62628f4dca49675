#pragma once
// What the main window works with, made once by the program's start-up: the surfaces and the
// preview window's model (which the preview window widget shows by itself whenever a run opens
// it), the one engine, the component tree's nodes, and the dialogs of the other folders, which
// start-up installs. An empty dialog entry does nothing.

#include <QWidget>

#include <functional>
#include <string>

namespace qm::output {
class OutputSurfaces;
class PreviewWindow;
} // namespace qm::output
namespace qm::engine {
class clsPrint;
}
namespace qm::ui {
class ComponentNodes;
}

namespace qm::ui {

struct ProgramContext {
    output::OutputSurfaces &surfaces;
    output::PreviewWindow &preview;
    engine::clsPrint &engine;
    ComponentNodes &nodes;
    // The export dialog, modal over `owner`; it sets ExportFileName and runs `previewObjects`.
    // Its default file is named after `documentName`, the component documented first.
    std::function<void(QWidget *owner, std::function<void(bool preview)> previewObjects,
                       const std::string &documentName)>
        showExportDialog;
    // The options dialog, modal over `owner`.
    std::function<void(QWidget *owner)> showOptionsDialog;
    // Loads the options dialog hidden (start-up does this once, after the options are loaded).
    std::function<void()> loadOptionsDialog;
};

} // namespace qm::ui

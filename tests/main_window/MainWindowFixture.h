#pragma once
// A main window started over a registry of the test's own: three registered type libraries (one
// in two versions) and one control, the real engine and preview model, and dialog entries that
// record their calls. The splash is not waited for, and closing the window quits nothing.

#include "TestRunState.h"
#include "../catalogue/TempRegistry.h"
#include "FreshOptions.h"
#include "ReportLog.h"

#include "catalogue/ComponentTree.h"
#include "catalogue/RegisteredLibraries.h"
#include "engine/clsPrint.h"
#include "mainwindow/ComponentTreeView.h"
#include "mainwindow/ProgramContext.h"
#include "mainwindow/frmMain.h"
#include "output/OutputSurfaces.h"
#include "output/PreviewWindow.h"
#include "output/RunState.h"

#include "qm/typelib/TypeLibService.h"

#include <gtest/gtest.h>

#include <QTreeWidgetItem>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm::testing {

inline const std::string LibraryA = "{0000000A-0000-0000-0000-000000000000}";
inline const std::string LibraryB = "{0000000B-0000-0000-0000-000000000000}";
inline const std::string ControlId = "{000000C0-0000-0000-0000-000000000000}";

inline std::string fixture(const std::string &name) { return std::string(QM_FIXTURE_DIR) + "/typelib/" + name; }

class MainWindowFixture : public ::testing::Test {
    // Before the registry: the first fresh load installs a registry of its own.
    FreshOptions options_;
    qm::testing::TestRunState runState_;

protected:
    MainWindowFixture() {
        service.addLocator(ui::registeredLibraryLocator());
        engine.setPreviewWindow(&preview);
        // Rows in key order: A is row 1, B's two versions rows 2 and 3; sorted by name, B comes first.
        registerLibrary(LibraryB, "1.0", "Beta Library", fixture("helpstrings.tlb"));
        registerLibrary(LibraryB, "2.0", "Beta Library", fixture("helpstrings.tlb"));
        registerLibrary(LibraryA, "1.0", "Omega Prototypes", fixture("prototypes.tlb"));
        const std::string control = "CLSID\\" + ControlId;
        registry.put(registry::Root::ClassesRoot, control, "", registry::Value::string("Gauge Control"));
        registry.put(registry::Root::ClassesRoot, control + "\\InprocServer32", "",
                     registry::Value::string("  /opt/gauge.ocx  "));
        registry.putKey(registry::Root::ClassesRoot, control + "\\Control");
        registry.putKey(registry::Root::ClassesRoot, control + "\\Programmable");
        registry.put(registry::Root::ClassesRoot, control + "\\Version", "", registry::Value::string("2.1"));
    }
    ~MainWindowFixture() override { window.reset(); }

    void registerLibrary(const std::string &id, const std::string &version, const std::string &name,
                         const std::string &file) {
        const std::string key = "TypeLib\\" + id + "\\" + version;
        registry.put(registry::Root::ClassesRoot, key, "", registry::Value::string(name));
        registry.put(registry::Root::ClassesRoot, key + "\\0\\win32", "", registry::Value::string(file));
    }

    ui::frmMain &start() {
        window = std::make_unique<ui::frmMain>(context, ui::MainWindowSettings{0, false});
        return *window;
    }

    QTreeWidgetItem &item(const std::string &key) {
        QTreeWidgetItem *found = window->trwObjects()->itemOf(key);
        if (!found) throw std::runtime_error("no tree item " + key);
        return *found;
    }
    std::vector<std::string> childTexts(const std::string &key) {
        std::vector<std::string> texts;
        QTreeWidgetItem &parent = item(key);
        for (int i = 0; i < parent.childCount(); ++i) texts.push_back(parent.child(i)->text(0).toStdString());
        return texts;
    }

    TempRegistry registry;
    ReportLog log;
    output::OutputSurfaces surfaces;
    output::PreviewWindow preview{surfaces.preview()};
    typelib::TypeInfoService service;
    engine::clsPrint engine{service};
    ui::ComponentNodes nodes;
    std::vector<std::string> calls;
    std::string exportDocumentName; // what the main window named the export dialog's document
    std::function<void()> onLoadOptionsDialog;
    std::function<void()> onShowOptionsDialog;
    ui::ProgramContext context{
        surfaces,
        preview,
        engine,
        nodes,
        [this](QWidget *, std::function<void(bool)> previewObjects, const std::string &documentName) {
            calls.push_back("showExportDialog");
            exportDocumentName = documentName;
            previewObjects(true);
        },
        [this](QWidget *) {
            calls.push_back("showOptionsDialog");
            if (onShowOptionsDialog) onShowOptionsDialog();
        },
        [this] {
            calls.push_back("loadOptionsDialog");
            if (onLoadOptionsDialog) onLoadOptionsDialog();
        },
    };
    std::unique_ptr<ui::frmMain> window;
};

} // namespace qm::testing

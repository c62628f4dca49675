#pragma once
// The windowed program as its main builds it (main window, preview window and their models),
// started over a registry of the test's own that holds one registered type library: a generated
// library of 125 classes, some 230 pages, large enough that a run can be stopped half-way. The
// splash is not waited for, and closing the main window quits nothing.

#include "TestRunState.h"
#include "../catalogue/TempRegistry.h"
#include "FreshOptions.h"
#include "ReportLog.h"

#include "common/UserMessage.h"
#include "mainwindow/ComponentTreeView.h"
#include "options/OptionModel.h"
#include "output/RunState.h"
#include "program/ProgramWindows.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <QTreeWidgetItem>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm::testing {

inline const std::string LargeLibraryId = "{7E57B000-0000-4000-8000-000000000000}";
inline const std::string LargeLibrary = QM_SOURCE_DIR "/bench/data/bench125.tlb";

class ProgramFixture : public ::testing::Test {
    // Before the registry: the first fresh load installs a registry of its own.
    FreshOptions options_;
    qm::testing::TestRunState runState_;

protected:
    ProgramFixture() {
        options::Options().PrintIndex = false;
        options::Options().CoverSheetFileName = " ";
        options::Options().ViewExportedFile = false;
        const std::string key = "TypeLib\\" + LargeLibraryId + "\\1.0";
        registry.put(registry::Root::ClassesRoot, key, "", registry::Value::string("Benchmark Library"));
        registry.put(registry::Root::ClassesRoot, key + "\\0\\win32", "", registry::Value::string(LargeLibrary));
        previousPresenter_ = setMessagePresenter([this](const UserMessage &message) { messages.push_back(message); });
    }
    ~ProgramFixture() override {
        program.reset();
        setMessagePresenter(previousPresenter_);
    }

    ui::frmMain &start() {
        program = std::make_unique<program::ProgramWindows>(ui::MainWindowSettings{0, false});
        return program->mainWindow();
    }
    // Ticks the registered library in the tree, as a click on its check box does.
    void tickLibrary() {
        QTreeWidgetItem *branch = program->mainWindow().trwObjects()->itemOf("TypeLibraries");
        ASSERT_NE(branch, nullptr);
        branch->setExpanded(true);
        ASSERT_EQ(branch->childCount(), 1);
        branch->child(0)->setCheckState(0, Qt::Checked);
    }
    // Runs `step` from the event loop, again and again, until it answers true: the run lets
    // pending messages run at every point it reaches (the test's run state does not wait for the
    // clock), and each such point calls it once.
    void whileRunning(std::function<bool()> step) {
        auto *timer = new QTimer(&program->mainWindow());
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, step = std::move(step)] {
            if (step()) timer->stop();
        });
        timer->start();
    }

    TempRegistry registry;
    ReportLog log;
    std::vector<UserMessage> messages;
    std::unique_ptr<program::ProgramWindows> program;

private:
    MessagePresenter previousPresenter_;
};

} // namespace qm::testing

#pragma once
// A preview window on the engine of a document run (DocumentFixture: the engine, the preview
// window's model on a real surface, the options of a fresh load, every report and message kept),
// with the window that shows the model and the component tree; a run documents the files given.

#include "DocumentFixture.h"
#include "FreshOptions.h"
#include "catalogue/ComponentTree.h"
#include "common/ProcedureTrace.h"
#include "common/UserMessage.h"
#include "engine/KeywordTable.h"
#include "engine/clsPrint.h"
#include "options/OptionModel.h"
#include "output/EventPump.h"
#include "output/PreviewWindow.h"
#include "output/RunState.h"
#include "output/windows/frmPreview.h"

#include "qm/surface/Surface.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm::output::testing {

inline const std::string Gallery = QM_SOURCE_DIR "/examples/gallery/gallery.tlb";
inline const std::string Prototypes = QM_FIXTURE_DIR "/typelib/prototypes.tlb";
// Some 230 pages: a run that lets pending messages run at thousands of points.
inline const std::string Large = QM_SOURCE_DIR "/bench/data/bench125.tlb";

class PreviewFixture : public engine::testing::DocumentFixture {
protected:
    void SetUp() override {
        DocumentFixture::SetUp();
        options::Options().PrintToc = true;
        options::Options().PrintIndex = false;
        options::Options().CoverSheetFileName = " ";
        options::Options().ViewExportedFile = false;
        ui::LoadComponentTree(nodes);
        window = std::make_unique<frmPreview>(preview);
        window->resize(900, 700);
    }
    void TearDown() override {
        window.reset();
        DocumentFixture::TearDown();
    }

    void run(const std::vector<std::string> &files = {Gallery}, bool asPreview = true) {
        engine.ProcessObjects(nodes, asPreview, files);
    }
    // Runs `step` from the event loop, again and again, until it answers true: the run lets
    // pending messages run at every point it reaches (the test's run state does not wait for the
    // clock), and each such point calls it once.
    void whileRunning(std::function<bool()> step) {
        auto *timer = new QTimer(window.get());
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, step = std::move(step)] {
            if (step()) timer->stop();
        });
        timer->start();
    }
    bool toldUser(const std::string &text) const {
        for (const UserMessage &message : messages)
            if (message.text == text) return true;
        return false;
    }

    ui::ComponentNodes nodes;
    std::unique_ptr<frmPreview> window;
};

} // namespace qm::output::testing

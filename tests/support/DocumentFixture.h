#pragma once
// An engine with a preview window on a real surface, the options of a fresh load and the
// keyword table loaded, as a document run has them; every error report and user message is kept
// for the test to look at. openLibrary makes a fixture library the current one.

#include "TestRunState.h"
#include "FreshOptions.h"
#include "common/ProcedureTrace.h"
#include "common/UserMessage.h"
#include "engine/KeywordTable.h"
#include "engine/clsPrint.h"
#include "options/OptionModel.h"
#include "output/PreviewWindow.h"
#include "output/PrinterSetup.h"
#include "output/RunState.h"

#include "qm/surface/Surface.h"

#include "../surface/SurfaceTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::engine::testing {

class DocumentFixture : public ::testing::Test {
    // First, so that every member below is made and destroyed with a fresh run state and fresh
    // options in force.
    qm::testing::TestRunState runState_;
    qm::testing::FreshOptions options_;

protected:
    void SetUp() override {
        options::Options().Columns = 1;
        LoadKeywords();
        previousReporter_ = setErrorReporter([this](const ErrorReport &report) { reports.push_back(report); });
        previousPresenter_ = setMessagePresenter([this](const UserMessage &message) { messages.push_back(message); });
        service.setSearchPath({QM_SOURCE_DIR "/data/typelib"});
        engine.setPreviewWindow(&preview);
    }
    void TearDown() override {
        setErrorReporter(previousReporter_);
        setMessagePresenter(previousPresenter_);
    }

    // Opens a library of tests/fixtures/typelib (or an absolute path) as the current library.
    bool openLibrary(const std::string &fixture) {
        return engine.GetTypeLibInfo(fixture.front() == '/' ? fixture
                                                            : std::string(QM_FIXTURE_DIR "/typelib/") + fixture);
    }
    // Applies the options to the surface and starts a document on it, as a run does.
    void startDocument() {
        output::InitialisePrinter(surface);
        output::DefineTextStyles();
        surface.StartDocument();
    }
    // Every text run of the document, page by page, as one text per output line (runs that share
    // a line joined), so that tests read what a person reads.
    std::vector<std::string> documentLines() const {
        std::vector<std::string> lines;
        for (const surface::Page &page : surface.pages()) {
            double top = -1;
            for (const surface::TextRun &run : surface::testing::textRuns(page)) {
                if (run.text == QStringLiteral("\u00BB")) continue;
                if (run.top != top || lines.empty()) {
                    lines.emplace_back();
                    top = run.top;
                }
                lines.back() += run.text.toStdString();
            }
        }
        return lines;
    }

    std::vector<ErrorReport> reports;
    std::vector<UserMessage> messages;
    surface::Surface surface;
    output::PreviewWindow preview{surface};
    typelib::TypeInfoService service;
    clsPrint engine{service};

private:
    ErrorReporter previousReporter_;
    MessagePresenter previousPresenter_;
};

} // namespace qm::engine::testing

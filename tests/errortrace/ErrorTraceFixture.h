#pragma once
// ErrorTrace objects created by class identifier from the registered libmorvida.so, with an
// application information object and an error record of the test's own, and what a call wrote
// to standard error (where reports go without a screen).

#include "MorvidaEnvironment.h"

#include "qm/com/Automation.h"
#include "qm/morvida/Morvida.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace qm::morvida::testing {

class ErrorTraceFixture : public ::testing::Test {
protected:
    com::ComPtr<_ErrorTrace> newTrace() { return com::create<_ErrorTrace>(CLSID_ErrorTrace, IID__ErrorTrace, ProgId); }

    // Context as the program calls it on entry, with this fixture's objects.
    void enter(_ErrorTrace &trace, const char *stage = "Entry Point") {
        ASSERT_EQ(trace.Context(app.get(), record.get(), "clsPrint", "ProcessObjects", stage), com::S_OK);
    }

    static std::string standardErrorOf(const std::function<void()> &call) {
        ::testing::internal::CaptureStderr();
        call();
        return ::testing::internal::GetCapturedStderr();
    }

    static std::vector<std::string> lines(const std::string &text) {
        std::vector<std::string> result;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) result.push_back(line);
        return result;
    }

    static std::size_t occurrences(const std::string &text, const std::string &part) {
        std::size_t count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
        return count;
    }

    com::ComPtr<com::ApplicationInfo> app = com::ApplicationInfo::create({"Quillmark", 1, 2, 3, "Quillmark", "/opt"});
    com::ComPtr<com::ErrorRecord> record = com::ErrorRecord::create();
};

// The one QApplication of the test executable, on the platform the tests run on (offscreen),
// made by the first test that needs it and deleted after the last test, before the program ends.
QApplication &application();

} // namespace qm::morvida::testing

#pragma once
// An engine over one fixture library, with the bundled standard library on the search path and
// every error report kept for the test to look at.

#include "common/ProcedureTrace.h"
#include "common/UserMessage.h"
#include "engine/clsPrint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::engine::testing {

class EngineFixture {
public:
    explicit EngineFixture(const std::string &fixture,
                           std::vector<std::string> searchPath = {QM_SOURCE_DIR "/data/typelib"})
        : engine_(service_) {
        previousReporter_ = setErrorReporter([this](const ErrorReport &report) { reports.push_back(report); });
        previousPresenter_ = setMessagePresenter([this](const UserMessage &message) { messages.push_back(message); });
        service_.setSearchPath(std::move(searchPath));
        opened = engine_.GetTypeLibInfo(fixture.front() == '/' ? fixture
                                                               : std::string(QM_FIXTURE_DIR "/typelib/") + fixture);
    }
    ~EngineFixture() {
        setErrorReporter(previousReporter_);
        setMessagePresenter(previousPresenter_);
    }

    clsPrint &engine() { return engine_; }
    const typelib::TypeLibraryInfo &library() const { return *engine_.currentLibrary(); }

    // The declaration of one member of a class, composed as the class section composes it.
    std::string declaration(const std::string &className, const std::string &memberName, std::string *help = nullptr) {
        const std::int32_t key = library().SearchKeyOfType(className);
        for (const auto &item : library().MembersOfType(key).Items()) {
            if (item.Name() != memberName) continue;
            std::string text;
            std::string line = engine_.PrototypeMember(key, item.InvokeKinds(), item.MemberId(), item.Name(),
                                                       item.InvokeKinds() == typelib::invoke::Func, text);
            if (help) *help = text;
            return line;
        }
        return "<no member " + memberName + " in " + className + ">";
    }

    bool opened = false;
    std::vector<ErrorReport> reports;
    std::vector<UserMessage> messages;

private:
    typelib::TypeInfoService service_;
    clsPrint engine_;
    ErrorReporter previousReporter_;
    MessagePresenter previousPresenter_;
};

} // namespace qm::engine::testing

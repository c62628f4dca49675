#pragma once
// A loaded options dialog over a fresh load's options and a registry of the test's own, with
// error reports and message boxes captured and the Defaults question and cover sheet chooser
// answered by the test.

#include "../catalogue/TempRegistry.h"
#include "ActiveWindow.h"
#include "FreshOptions.h"
#include "ReportLog.h"

#include "common/UserMessage.h"
#include "engine/KeywordTable.h"
#include "options/OptionModel.h"
#include "options/SettingsStore.h"
#include "options/windows/ColorButton.h"
#include "options/windows/NumericEdit.h"
#include "options/windows/frmOptions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qm::testing {

class DialogTest : public ::testing::Test {
    // Made before SetUp makes the registry: the first fresh load installs a registry of its own.
    FreshOptions options_;

public:
    static void SetUpTestSuite() { engine::LoadKeywords(); }

    void SetUp() override {
        registry_.emplace();
        previousPresenter_ =
            setMessagePresenter([this](const UserMessage &message) { messages.push_back(message.text); });
        load();
    }
    void TearDown() override {
        dialog.reset();
        setMessagePresenter(previousPresenter_);
    }

    // Loads the dialog afresh, as the next Options command does.
    void load() {
        dialog.reset();
        dialog = std::make_unique<options::windows::frmOptions>();
        dialog->setQuestion([this](const QString &text) {
            questions.push_back(text);
            return answerYes;
        });
        dialog->setCoverSheetChooser([this] { return chosenFile; });
        dialog->setEarlierBuildChooser([this] { return chosenFile; });
    }

    template <class Control>
    Control &control(const char *name) {
        Control *found = dialog->findChild<Control *>(QString::fromLatin1(name));
        if (!found) throw std::runtime_error(std::string("no control ") + name);
        return *found;
    }
    options::windows::NumericEdit &edit(const char *name) { return control<options::windows::NumericEdit>(name); }

    // Shows the dialog (not modally) and waits until it has the focus, for tests of focus and keys.
    void showActive() {
        dialog->show();
        ASSERT_TRUE(qm::testing::activate(*dialog));
    }

    // The stored text of a base-key option; "(none)" when nothing is stored.
    static std::string stored(const std::string &name) {
        return options::ReadOption(options::OptionsKey, name, "(none)");
    }

    int drawn() const { return dialog->samplePagesDrawn(); }

    std::optional<TempRegistry> registry_;
    ReportLog reports;
    std::vector<std::string> messages;
    std::vector<QString> questions;
    bool answerYes = true;
    std::optional<QString> chosenFile;
    std::unique_ptr<options::windows::frmOptions> dialog;

private:
    MessagePresenter previousPresenter_;
};

} // namespace qm::testing

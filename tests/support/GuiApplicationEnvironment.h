#pragma once
// One QGuiApplication for a whole test executable: fonts need it, and the tests run without a
// screen. Our font aliases are loaded first, as the programs do, so that layouts measure the
// fonts a user's machine draws. Qt's own settings go to a temporary folder (PrivateConfigFolder).
// Include this header from exactly one file of the executable.

#include <qm/surface/FontAliases.h>

#include "PrivateConfigFolder.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <memory>
#include <optional>

namespace qm::testing {

class GuiApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (QGuiApplication::instance()) return;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static_cast<void>(surface::installFontAliases()); // FontAliasesTest shows why it failed
        // After fontconfig has read its configuration, so that fonts resolve as the user's do.
        config_.emplace();
        application_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    void TearDown() override {
        application_.reset();
        config_.reset(); // Qt writes its settings as the dialogs and the application go
    }

private:
    int argc_ = 1;
    char name_[10] = "qm_tests";
    char *argv_[2] = {name_, nullptr};
    std::optional<PrivateConfigFolder> config_;
    std::unique_ptr<QGuiApplication> application_;
};

inline const auto *const guiApplicationEnvironment = ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

} // namespace qm::testing

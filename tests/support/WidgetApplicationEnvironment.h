#pragma once
// One QApplication for a whole test executable of windows, offscreen, with our font aliases
// loaded first as the program loads them and Qt's own settings kept in a temporary folder
// (PrivateConfigFolder). Include this header from exactly one file of the executable.

#include <qm/surface/FontAliases.h>

#include "PrivateConfigFolder.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>
#include <optional>

namespace qm::testing {

class WidgetApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (QApplication::instance()) return;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static_cast<void>(surface::installFontAliases()); // FontAliasesTest shows why it failed
        // After fontconfig has read its configuration, so that fonts resolve as the user's do.
        config_.emplace();
        application_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override {
        application_.reset();
        config_.reset(); // Qt writes its settings as the dialogs and the application go
    }

private:
    int argc_ = 1;
    char name_[16] = "qm_window_tests";
    char *argv_[2] = {name_, nullptr};
    std::optional<PrivateConfigFolder> config_;
    std::unique_ptr<QApplication> application_;
};

inline const auto *const widgetApplicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new WidgetApplicationEnvironment);

} // namespace qm::testing

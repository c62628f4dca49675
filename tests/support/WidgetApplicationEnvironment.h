#pragma once
// One QApplication for a whole test executable of windows, offscreen, with our font aliases
// loaded first as the program loads them. Include this header from exactly one file of the
// executable.

#include <qm/surface/FontAliases.h>

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

namespace qm::testing {

class WidgetApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (QApplication::instance()) return;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static_cast<void>(surface::installFontAliases()); // FontAliasesTest shows why it failed
        application_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { application_.reset(); }

private:
    int argc_ = 1;
    char name_[16] = "qm_window_tests";
    char *argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};

inline const auto *const widgetApplicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new WidgetApplicationEnvironment);

} // namespace qm::testing

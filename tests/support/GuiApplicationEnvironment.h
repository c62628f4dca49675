#pragma once
// One QGuiApplication for a whole test executable: fonts need it, and the tests run without a
// screen. Our font aliases are loaded first, as the programs do, so that layouts measure the
// fonts a user's machine draws. Include this header from exactly one file of the executable.

#include <qm/surface/FontAliases.h>

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <memory>

namespace qm::testing {

class GuiApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (QGuiApplication::instance()) return;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static_cast<void>(surface::installFontAliases()); // FontAliasesTest shows why it failed
        application_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    void TearDown() override { application_.reset(); }

private:
    int argc_ = 1;
    char name_[10] = "qm_tests";
    char *argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> application_;
};

inline const auto *const guiApplicationEnvironment = ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

} // namespace qm::testing

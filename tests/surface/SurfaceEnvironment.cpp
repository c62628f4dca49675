// One QGuiApplication for the whole run: fonts need it, and the tests run without a screen.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <memory>

namespace {

class GuiApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (QGuiApplication::instance()) return;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        application_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    void TearDown() override { application_.reset(); }

private:
    int argc_ = 1;
    char name_[14] = "surface_tests";
    char *argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> application_;
};

const auto *const guiApplication = ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

} // namespace

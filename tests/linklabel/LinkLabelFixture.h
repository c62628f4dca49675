#pragma once
// What the link label tests share: one QApplication for the whole run, a host window with a
// label on it, the desktop's "open" caught instead of run, and a log of what happened in order.

#include "qm/linklabel/Pennacor.h"
#include "qm/shell/Shell.h"

#include "ActiveWindow.h"
#include "RowName.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <cctype>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace linklabel_test {

using qm::linklabel::Pennacor;

using qm::tests::RowName;

namespace {
// Rows print as their names in GoogleTest's messages (the rows of each file live in its unnamed
// namespace, where this is found).
template <class Row>
requires requires(const Row &row) { row.name; }
void PrintTo(const Row &row, std::ostream *out) { *out << row.name; }
} // namespace

// The application must exist before the first widget and outlive the last one.
class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "linklabel_tests";
        static char *argv[] = {name, nullptr};
        application_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { application_.reset(); }

private:
    std::unique_ptr<QApplication> application_;
};

inline ::testing::Environment *const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

// A shown window with one Pennacor at (20, 20), the desktop's "open" recorded into `log`
// (as "open <address>"), and the label's events recorded there too.
class LinkLabelFixture {
protected:
    void setUpLabel() {
        previousHandler_ = qm::shell::setOpenHandler([this](const std::string &address) {
            log.push_back("open " + address);
            return desktopStarts;
        });
        host = std::make_unique<QWidget>();
        host->resize(400, 200);
        label = new Pennacor(QStringLiteral("lblHome"), host.get());
        label->move(20, 20);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        ASSERT_TRUE(qm::testing::activate(*host));
        QObject::connect(label, &Pennacor::Click, [this] { log.emplace_back("Click"); });
        QObject::connect(label, qOverload<bool &>(&Pennacor::HyperJump), [this](bool &cancel) {
            log.emplace_back("HyperJump");
            if (cancelInHandler) cancel = true;
        });
        QObject::connect(label, &Pennacor::Change, [this] { log.emplace_back("Change"); });
        QObject::connect(label, &Pennacor::Resize, [this] { log.emplace_back("Resize"); });
    }

    void tearDownLabel() {
        host.reset();
        qm::shell::setOpenHandler(previousHandler_);
    }

    // Mouse events go to the window, so Qt routes them to the widget under the point, through
    // its mask, and synthesises enter and leave as a real pointer does.
    QWindow *window() const { return host->windowHandle(); }
    QPoint onLabel(QPoint offset = {}) const { return label->geometry().topLeft() + offset; }
    QPoint labelCentre() const { return label->geometry().center(); }
    QPoint awayFromLabel() const { return {host->width() - 5, host->height() - 5}; }

    void hoverOver(QPoint where) { QTest::mouseMove(window(), where); }
    void clickAt(QPoint where) { QTest::mouseClick(window(), Qt::LeftButton, {}, where); }

    QLabel *caption() const { return label->findChild<QLabel *>(QStringLiteral("Label1")); }

    std::unique_ptr<QWidget> host;
    Pennacor *label = nullptr;
    std::vector<std::string> log;
    bool cancelInHandler = false;
    bool desktopStarts = true;

private:
    qm::shell::OpenHandler previousHandler_;
};

} // namespace linklabel_test

namespace linklabel_test {

class LinkLabelTest : public ::testing::Test, public LinkLabelFixture {
protected:
    void SetUp() override { setUpLabel(); }
    void TearDown() override { tearDownLabel(); }
};

// For tables of rows: the same window, one row per test.
template <class Row>
class LinkLabelTable : public ::testing::TestWithParam<Row>, public LinkLabelFixture {
protected:
    void SetUp() override { setUpLabel(); }
    void TearDown() override { tearDownLabel(); }
};

} // namespace linklabel_test

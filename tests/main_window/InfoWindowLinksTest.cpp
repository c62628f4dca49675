// The links of the splash window and the about box open their addresses with the desktop and,
// when it has nothing to open them with, say so instead of doing nothing.

#include "FakeDesktopOpener.h"

#include "common/UserMessage.h"
#include "mainwindow/frmAbout.h"
#include "mainwindow/frmSplash.h"

#include "qm/linklabel/Pennacor.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qm;

// One row of the suite: `name` ends up in the test name and in failure output. `make` is a factory
// and not a finished widget, so a window is built only when a test body runs and belongs to that
// test alone.
struct Window {
    const char *name;
    std::function<std::unique_ptr<QWidget>()> make;
};

// googletest finds this by argument-dependent lookup and prints the window's name for the
// parameter, where it would otherwise dump the bytes of the struct.
void PrintTo(const Window &window, std::ostream *out) { *out << window.name; }

class InfoWindowLinks : public ::testing::TestWithParam<Window> {};

TEST_P(InfoWindowLinks, TellTheUserWhenTheDesktopCannotOpenTheirAddress) {
    struct Row {
        const char *name;
        const char *opener;
        bool told;
    };
    const Row rows[] = {
        {"opener hands the address on", "exit 0", false},
        {"opener finds no method", qm::testing::FakeDesktopOpener::NoMethod, true},
    };
    const std::unique_ptr<QWidget> window = GetParam().make();
    const QList<linklabel::Pennacor *> links = window->findChildren<linklabel::Pennacor *>();
    // Stops here if the links are not found, as the loop below would pass without clicking
    // anything.
    ASSERT_EQ(links.size(), 2);
    std::vector<std::string> told;
    // The presenter holds `told` by reference, so the previous one has to be back in place before
    // this body ends.
    const MessagePresenter previous = setMessagePresenter([&](const UserMessage &m) { told.push_back(m.text); });
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const qm::testing::FakeDesktopOpener opener(row.opener);
        for (linklabel::Pennacor *link : links) {
            told.clear();
            QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
            // The whole list is compared, so a second message for one click fails as much as a
            // missing one, and a successful opener must leave it empty.
            const std::vector<std::string> expected =
                row.told ? std::vector<std::string>{"No program on this computer could open " +
                                                    link->url().toStdString() + "."}
                         : std::vector<std::string>{};
            EXPECT_EQ(told, expected) << link->url().toStdString();
        }
    }
    setMessagePresenter(previous);
}

INSTANTIATE_TEST_SUITE_P(Windows, InfoWindowLinks,
                         ::testing::Values(Window{"Splash", [] { return std::make_unique<ui::frmSplash>(); }},
                                           Window{"About", [] { return std::make_unique<ui::frmAbout>(); }}),
                         [](const ::testing::TestParamInfo<Window> &row) { return std::string(row.param.name); });

} // namespace

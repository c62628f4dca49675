// Registry problems reach the window's user: those told together in one message, shown when the
// event loop runs (not while the hive's lock is held), and each only once a run.

#include "program/RegistryNotices.h"

#include "../catalogue/TempRegistry.h"
#include "common/UserMessage.h"

#include "qm/registry/Registry.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace qm::program {
namespace {

using registry::Root;

TEST(RegistryNotices, ProblemsToldTogetherAreShownOnceWhenTheEventLoopRuns) {
    const testing::TempRegistry registry;
    const auto &location = registry.registry().location();
    for (const auto &hive : {location.machineHive, location.userHive}) std::ofstream(hive) << "not a registry file\n";
    std::vector<UserMessage> messages;
    const MessagePresenter previous =
        setMessagePresenter([&](const UserMessage &message) { messages.push_back(message); });
    installRegistryNotices();

    EXPECT_FALSE(registry.registry().keyExists(Root::LocalMachine, "Software"));
    EXPECT_FALSE(registry.registry().keyExists(Root::CurrentUser, "Software"));
    EXPECT_TRUE(messages.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, MessageIcon::Warning);
    for (const auto &hive : {location.machineHive, location.userHive})
        EXPECT_NE(messages[0].text.find(hive.string()), std::string::npos) << messages[0].text;

    // Nothing new told: nothing shown, at the next turn of the loop or at the end.
    QCoreApplication::processEvents();
    flushRegistryNotices();
    EXPECT_EQ(messages.size(), 1u);
    setMessagePresenter(previous);
}

} // namespace
} // namespace qm::program

/*
 * Builds one QApplication on the first request, hands the same object to later callers, and
 * destroys it in a global test environment's tear-down.
 */
#include "ErrorTraceFixture.h"

#include <memory>

namespace qm::morvida::testing {
namespace {

// QApplication keeps a reference to argc and uses argv throughout its life, so both need static
// storage.
int argc = 1;
char name[] = "errortrace_tests";
char *argv[] = {name, nullptr};
std::unique_ptr<QApplication> app;

class ApplicationEnvironment : public ::testing::Environment {
public:
    void TearDown() override { app.reset(); }
};

[[maybe_unused]] ::testing::Environment *const registered =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

} // namespace

QApplication &application() {
    if (!app) app = std::make_unique<QApplication>(argc, argv);
    return *app;
}

} // namespace qm::morvida::testing

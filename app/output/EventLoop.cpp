/*
 * Keeps the time of the last run and sets it before processing events, so a nested call within the
 * interval returns immediately.
 */
#include "output/EventLoop.h"

#include <QCoreApplication>

namespace qm::output {

void letPendingMessagesRun() {
    using Clock = std::chrono::steady_clock;
    static Clock::time_point last{};
    const Clock::time_point now = Clock::now();
    if (now - last < PendingMessagesInterval) return;
    last = now;
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

} // namespace qm::output

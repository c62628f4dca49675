/*
 * Checks the pace first, then processes Qt's pending events on the calling thread.
 */
#include "output/EventPump.h"

#include "output/RunState.h"

#include <QCoreApplication>

namespace qm::output {

void EventPump::letPendingMessagesRun() {
    if (pace_ == Pace::Throttled) {
        const Clock::time_point now = Clock::now();
        if (now - lastRun_ < PendingMessagesInterval) return;
        // Stamped before events run, so a handler calling back within the interval returns instead
        // of nesting.
        lastRun_ = now;
    }
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

void letPendingMessagesRun() { run().Events.letPendingMessagesRun(); }

} // namespace qm::output

#pragma once
// Lets pending window messages run during a long operation, so that a Cancel click, zoom and
// paging are handled while a document is written. Processing events costs far more than the
// work between two calls, so calls closer together than PendingMessagesInterval only look at
// the clock.

#include <chrono>

namespace qm::output {

inline constexpr std::chrono::milliseconds PendingMessagesInterval{20};

// Runs the pending events of the Qt application, if there is one, at most once an interval.
void letPendingMessagesRun();

} // namespace qm::output

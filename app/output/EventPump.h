#pragma once
// Lets pending window messages run during a long operation, so that a Cancel click, zoom and
// paging are handled while a document is written. The run state owns the pump (run().Events),
// so its clock starts afresh with every RunState and nothing carries over from one to the next.
//
// Processing events costs far more than the work between two calls, so by default calls closer
// together than PendingMessagesInterval only look at the clock. Tests choose EveryCall instead:
// then what a run sees (a Cancel click, a timer) depends only on the points it reaches, never on
// how fast the machine is.

#include <chrono>

namespace qm::output {

inline constexpr std::chrono::milliseconds PendingMessagesInterval{20};

class EventPump {
public:
    enum class Pace {
        Throttled, // at most once a PendingMessagesInterval
        EveryCall, // at every call
    };

    // Runs the pending events of the Qt application, if there is one, when the pace allows.
    void letPendingMessagesRun();

    void setPace(Pace pace) { pace_ = pace; }

private:
    using Clock = std::chrono::steady_clock;
    Pace pace_ = Pace::Throttled;
    Clock::time_point lastRun_{};
};

// The pump of the run state in force: run().Events.letPendingMessagesRun().
void letPendingMessagesRun();

} // namespace qm::output

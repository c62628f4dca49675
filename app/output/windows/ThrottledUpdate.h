#pragma once
// Showing a model that changes thousands of times a second (the progress of a run changes at
// every member) at most once an interval: a request closer than the interval to the last update
// is put off until the interval has passed, and all requests meanwhile become that one update.
// The put-off update runs from the event loop, which a run lets run at every page and step.

#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <functional>

namespace qm::output {

// How often the windows show a run's progress at most.
inline constexpr std::chrono::milliseconds ProgressUpdateInterval{50};

class ThrottledUpdate {
public:
    ThrottledUpdate(std::chrono::milliseconds interval, std::function<void()> update);
    ThrottledUpdate(const ThrottledUpdate &) = delete;
    ThrottledUpdate &operator=(const ThrottledUpdate &) = delete;

    // Updates now when the last update is an interval old, else once when it is.
    void request();
    // Updates now, and drops a put-off update.
    void now();

private:
    std::chrono::milliseconds interval_;
    std::function<void()> update_;
    QElapsedTimer sinceLast_;
    QTimer later_;
};

} // namespace qm::output

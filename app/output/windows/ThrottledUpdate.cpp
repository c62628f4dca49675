/*
 * Gates a callback with a clock restarted by each update and a single-shot timer that holds at
 * most one put-off call.
 */
#include "output/windows/ThrottledUpdate.h"

namespace qm::output {

ThrottledUpdate::ThrottledUpdate(std::chrono::milliseconds interval, std::function<void()> update)
    : interval_(interval), update_(std::move(update)) {
    later_.setSingleShot(true);
    QObject::connect(&later_, &QTimer::timeout, &later_, [this] { now(); });
}

void ThrottledUpdate::request() {
    // Before the first update the clock is invalid; a whole interval then counts as elapsed, so
    // that request runs at once.
    const std::chrono::milliseconds elapsed{sinceLast_.isValid() ? sinceLast_.elapsed() : interval_.count()};
    if (elapsed >= interval_) {
        now();
        return;
    }
    if (!later_.isActive()) later_.start(interval_ - elapsed);
}

void ThrottledUpdate::now() {
    later_.stop();
    sinceLast_.start();
    update_();
}

} // namespace qm::output

#include <qm/surface/PageEvents.h>

namespace qm::surface {

// Counts how deeply page events nest, so that handlers breaking pages cannot recurse for ever.
class PageEvents::EventScope {
public:
    explicit EventScope(int &depth) : depth_(depth) { ++depth_; }
    ~EventScope() { --depth_; }
    EventScope(const EventScope &) = delete;
    EventScope &operator=(const EventScope &) = delete;

private:
    int &depth_;
};

// By value: a handler may replace itself while it runs.
void PageEvents::raise(PageHandler handler) {
    if (!handler || eventDepth_ >= MaxEventDepth) return;
    EventScope scope(eventDepth_);
    handler();
}

} // namespace qm::surface

#pragma once
// The page events of a surface: `NewPage` and `EndPage` handlers, run synchronously from inside
// the operation that begins or ends a page; they may write onto the page, and may break pages
// themselves. Events nest at most MaxEventDepth deep; below that, pages still break but raise no
// events, so a handler that fills a page cannot recurse without end.
//
// Naming: all camelCase, Qt's convention, as none of these is one of the program's
// drawing-surface operations (those, on the other parts, are PascalCase as the windows and the
// engine call them). The layout reads the nesting through inPageEvent and atMaxEventDepth.

#include <functional>
#include <utility>

namespace qm::surface {

class PageEvents {
public:
    using PageHandler = std::function<void()>;
    static constexpr int MaxEventDepth = 4;

    void setNewPageHandler(PageHandler handler) { onNewPage_ = std::move(handler); }
    void setEndPageHandler(PageHandler handler) { onEndPage_ = std::move(handler); }
    void raiseNewPage() { raise(onNewPage_); }
    void raiseEndPage() { raise(onEndPage_); }
    // Whether a page event's handler is running: what it writes is no place a link leads to.
    bool inPageEvent() const { return eventDepth_ > 0; }
    // Whether events are nested as deep as they may be; the layout then breaks no more pages.
    bool atMaxEventDepth() const { return eventDepth_ >= MaxEventDepth; }

private:
    class EventScope;
    void raise(PageHandler handler);

    int eventDepth_ = 0;
    PageHandler onNewPage_;
    PageHandler onEndPage_;
};

} // namespace qm::surface

#pragma once
// The preview window as the document run sees it, without its widgets: the surface every page is
// composed on with its page handling, the hidden working lists of the engine, the progress
// windows, and the state of the controls that a run changes (close button caption, print button,
// button bar, mouse pointer, page label). The windowed program shows this state; a run without a
// screen drives it all the same.

#include "output/PreviewLists.h"
#include "output/PreviewPages.h"
#include "output/ProgressWindow.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qm::surface {
class Surface;
}

namespace qm::output {

class PreviewWindow {
public:
    // Installs the page handling on `surface`, which must outlive this window.
    explicit PreviewWindow(surface::Surface &surface);
    PreviewWindow(const PreviewWindow &) = delete;
    PreviewWindow &operator=(const PreviewWindow &) = delete;

    surface::Surface &surface() { return pages_.surface(); }
    PreviewPages &pages() { return pages_; }
    void PrepareNewPage() { pages_.PrepareNewPage(); }
    void DrawSeparatorLine() { pages_.DrawSeparatorLine(); }
    void PrintPageHeaderFooter() { pages_.dressing().PrintPageHeaderFooter(); }

    // The engine's working lists.
    SortedTypeList lstTypeInfos;
    SortedTypeList lstMembers; // emptied together with lstTypeInfos
    IndexEntryList lvwMembers;

    ProgressWindow progress;
    IndexProgressWindow indexProgress;

    // Control state.
    static constexpr const char *CloseCaption = "Close";
    static constexpr const char *CancelCaption = "Cancel";
    bool visible = false;
    bool buttonBarVisible = false;
    bool printEnabled = true;
    std::string closeCaption = CloseCaption;
    std::int32_t mousePointer = 0; // 0 default, 13 arrow with hourglass
    std::string pageLabel;         // lblPage
    // When not empty, a print run prints into this PDF file instead of onto a printer: what the
    // main window offers when no printer is installed.
    std::string printFileName;

    // Runs after every change of the state above, for the window that shows it.
    std::function<void()> changed;
    // Brings the window to the top and the foreground; nothing without a screen.
    std::function<void()> bringToForeground;

    void Show();
    // The page label shows `page` (none: the surface's PreviewPage; 0 does nothing), then the
    // progress window its page count, and pending window messages run.
    void UpdateStatusPage(std::optional<std::int32_t> page = std::nullopt);
    // The close button: closes the window unless it reads "Cancel", which cancels the run
    // instead. True when the window may close.
    bool cmdClose_Click();
    // Whether the user may close the window now: not while a document is being written.
    static constexpr const char *CloseRefusedMessage = "Please cancel preview before closing this window";
    bool mayClose() const;

    // Tells the window that shows this state that it changed; for code that sets the members
    // above directly.
    void notifyChanged();

private:
    PreviewPages pages_;
};

} // namespace qm::output

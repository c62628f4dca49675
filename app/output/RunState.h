#pragma once
// The state of a document run that the engine, the page composer and the page dressing share,
// in one RunState reached through run(). Everything runs on the user-interface thread, so none
// of it is locked.

#include "output/EventPump.h"

#include <cstdint>
#include <string>

namespace qm::surface {
class Surface;
}

namespace qm::output {

// CancelRequested after the user cancelled the run.
constexpr std::int32_t CancelFlagSet = -1;

// What part of the document is being written; the header and footer macros read it.
enum DocumentSectionKind : std::int32_t {
    SectionBody = 1,
    SectionIndex = 2,
    SectionContents = 3,
    SectionCoverSheet = 4,
};

// A fresh RunState is the state before any run.
struct RunState {
    // The surface every write of the run goes to: the preview window's surface during print,
    // preview and export runs, the options dialog's sample surface while it draws. Set by
    // InitialisePrinter; null until the first one.
    surface::Surface *ActivePrinter = nullptr;

    // -1 after the user cancelled the run, else 0.
    std::int32_t CancelRequested = 0;

    // When the run lets pending window messages (a Cancel click among them) run.
    EventPump Events;

    // True from the start to the end of a document.
    bool PrintingInProgress = false;
    // The file being exported to; "" for print and preview.
    std::string ExportFileName;

    // A DocumentSectionKind.
    std::int32_t DocumentSection = SectionBody;

    // The component ("Name (major.minor)"), class and file being documented.
    std::string CurrentComponentName;
    std::string CurrentClassName;
    std::string CurrentFileName;

    // The pages the cover sheet took in the run under way; 0 without one, and outside a run. The
    // page numbers a reader sees (the "{Page Number}" macro, the contents and the index) leave
    // them out, so that the body begins on page 1, unless the option CountCoverSheetPages counts
    // them.
    std::int32_t CoverSheetPages = 0;
};

// The run state in force: the innermost RunStateScope's, else the program's own.
RunState &run();

// Puts a fresh RunState in force for its lifetime and the previous one back after it, so that a
// test starts from the state before any run and leaves nothing to the next. Scopes nest; each
// must end before the one made before it.
class RunStateScope {
public:
    RunStateScope();
    ~RunStateScope();
    RunStateScope(const RunStateScope &) = delete;
    RunStateScope &operator=(const RunStateScope &) = delete;

private:
    RunState state_;
    RunState *previous_;
};

// The number a reader sees for page `page` of the run's surface.
std::int32_t ReaderPageNumber(std::int32_t page);

} // namespace qm::output

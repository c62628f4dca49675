#pragma once
// The program-wide state of a document run that the engine, the page composer and the page
// dressing share. Everything runs on the user-interface thread, so none of it is locked.

#include <cstdint>
#include <string>

namespace qm::surface {
class Surface;
}

namespace qm::output {

// The surface every write of the run goes to: the preview window's surface during print,
// preview and export runs, the options dialog's sample surface while it draws. Set by
// InitialisePrinter; null until the first one.
extern surface::Surface *ActivePrinter;

// -1 after the user cancelled the run, else 0.
extern std::int32_t CancelRequested;
constexpr std::int32_t CancelFlagSet = -1;

// True from the start to the end of a document.
extern bool PrintingInProgress;
// The file being exported to; "" for print and preview.
extern std::string ExportFileName;

// What part of the document is being written; the header and footer macros read it.
enum DocumentSectionKind : std::int32_t {
    SectionBody = 1,
    SectionIndex = 2,
    SectionContents = 3,
    SectionCoverSheet = 4,
};
extern std::int32_t DocumentSection;

// The component ("Name (major.minor)"), class and file being documented.
extern std::string CurrentComponentName;
extern std::string CurrentClassName;
extern std::string CurrentFileName;

// The pages the cover sheet took in the run under way; 0 without one, and outside a run. The
// page numbers a reader sees (the "{Page Number}" macro, the contents and the index) leave them
// out, so that the body begins on page 1, unless the option CountCoverSheetPages counts them.
extern std::int32_t CoverSheetPages;
// The number a reader sees for page `page` of the run's surface.
std::int32_t ReaderPageNumber(std::int32_t page);

// Puts every member above back to its state before any run (ActivePrinter included).
void resetRunState();

} // namespace qm::output

#pragma once
// What can be known to fail before a document run starts: nothing to document, an export into a
// folder that does not exist or cannot be written, a print with no printer installed, a File
// Name box that names no file. A run
// that cannot succeed is refused with a message before any page is written, instead of
// reporting its failure after hundreds of pages.

#include <string>

namespace qm::output {

struct RunRequest {
    bool preview = true;
    std::string exportFile;          // ExportFileName; "" for print and preview
    bool somethingToDocument = true; // a ticked component or a file in the file box
    bool printerInstalled = true;
    std::string fileBox; // the main window's File Name box, trimmed; "" when empty
};

// The message that keeps the run from starting; "" when it may start. An export file set makes
// the run an export whatever the preview flag says, as the run itself does.
std::string whyRunCannotStart(const RunRequest &request);

// Why nothing can be exported to `exportFile` (a missing or read-only folder, a folder in its
// place, a file that cannot be overwritten); "" when it can.
std::string whyExportCannotStart(const std::string &exportFile);

// Whether the printing system knows at least one printer.
bool anyPrinterInstalled();

inline constexpr const char *NothingToDocumentMessage =
    "There is nothing to document. Tick the components to document in the tree, or name a "
    "component file in the File Name box.";
inline constexpr const char *NoPrinterMessage =
    "No printer is installed, so nothing can be printed. Install a printer, or export the "
    "document to a file instead.";

} // namespace qm::output

#pragma once
// What a document run does for an export: the surface's export settings, the RTF page header of
// each component and class section, the PDF conversion of the finished document and the opening
// of the exported file.

#include <cstdint>
#include <functional>
#include <string>

namespace qm::surface {
class Surface;
}

namespace qm::output {

// The file extension of an export format number (".rtf", ".pdf", ".html"; ".txt" for others).
std::string exportExtension(std::int32_t format);
bool isPagedHtml(std::int32_t format);

// Prepares `surface` for exporting to ExportFileName in the option ExportFormat: the progress
// page text, the export file and format, paged HTML's navigation bars, preview mode.
void ApplyExportSettings(surface::Surface &surface);

// The RTF source of a page header from a header text of three "|" sections ("" for "").
std::string rtfPageHeader(const std::string &headerText);
// When `surface` exports RTF, makes the current header (GetHeaderText) its ExportRtfHeader.
void SetExportRtfHeader(surface::Surface &surface);

// After the document: converts it into ExportFileName when the format is PDF and there are
// pages; on failure tells the user and clears ExportFileName. False after a failure.
bool ConvertExportToPdf(const surface::Surface &surface);

// Who hears that the PDF conversion failed (the file keeps what it held), with the reason, in
// place of the user's message: the headless command, which says it its own way and must not
// report success. The surface's own writers report through its Error event. Returns the
// previous handler.
using ExportFailureHandler = std::function<void(const std::string &reason)>;
ExportFailureHandler setExportFailureHandler(ExportFailureHandler handler);

// Opens an exported file with the desktop's handler for it (a paged export: its first page).
// When the desktop has no application for the file's type, or its opener fails, asks whether to
// locate one (saying which of the two it was) and, on Yes, lets the user choose it.
void ViewExportedFile(const std::string &file);

// The desktop's side of "open with", installed by the windowed program: whether an application
// is associated with a file's type, and the chooser that opens the file with one the user
// picks. Without it (no screen) every file counts as associated. Returns the previous one.
struct OpenWithDesktop {
    std::function<bool(const std::string &file)> hasApplication;
    std::function<void(const std::string &file)> chooseApplication;
};
OpenWithDesktop setOpenWithDesktop(OpenWithDesktop openWith);
inline constexpr const char *NoAssociationQuestion =
    "The exported file cannot be viewed as there is no application associated with this file type. "
    "\n\nDo you want to locate an application for viewing this file?";
// An application is associated, but the desktop's opener failed to start it.
inline constexpr const char *OpenerFailedQuestion =
    "The exported file cannot be viewed: an application is associated with this file type, but the "
    "desktop could not open the file with it.\n\nDo you want to locate another application for viewing this file?";

} // namespace qm::output

#pragma once
// What a document run does for an export: the surface's export settings, the RTF page header of
// each component and class section, the PDF conversion of the finished document and the opening
// of the exported file.

#include <cstdint>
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

// Opens an exported file with the desktop's handler for it (a paged export: its first page);
// tells the user when that fails.
void ViewExportedFile(const std::string &file);

} // namespace qm::output

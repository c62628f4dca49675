/*
 * Keeps the settings of an export and, when asked, writes the finished pages in the chosen format.
 * RTF headers are captured page by page while the document grows, because the header setting can
 * change between pages; writeExport later hands the whole list to the RTF writer. A failed write
 * is not returned to the caller but goes to the ErrorReporting it passed in.
 */
#include <qm/surface/ExportSettings.h>

#include <qm/surface/HtmlWriter.h>
#include <qm/surface/ReferenceWriter.h>
#include <qm/surface/RtfWriter.h>

#include "PlainTextExport.h"

namespace qm::surface {

ExportSettings::ExportSettings()
    : navigationTop_(defaultHtmlNavigation(HtmlNavigation::Top)),
      navigationBottom_(defaultHtmlNavigation(HtmlNavigation::Bottom)) {}

QString ExportSettings::pageRtfHeader(int number) const {
    // Page numbers are 1-based: with three headers captured, 3 reads index 2, while 0 and 4 give
    // an empty string.
    if (number < 1 || number > static_cast<int>(pageRtfHeaders_.size())) return {};
    return pageRtfHeaders_[static_cast<std::size_t>(number - 1)];
}

QString ExportSettings::ExportHtmlNavigation(int position) const {
    if (position == 0) return navigationTop_;
    if (position == 1) return navigationBottom_;
    return {};
}

void ExportSettings::setExportHtmlNavigation(int position, const QString &bar) {
    // Any position other than 0 (top) and 1 (bottom) changes nothing.
    if (position == 0) navigationTop_ = bar;
    else if (position == 1) navigationBottom_ = bar;
}

// Stores the current header for page pageCount, which must be at least 1 because back() needs an
// element. Pages skipped since the last capture get empty headers; a repeated call for the same
// page overwrites its entry.
void ExportSettings::capturePageRtfHeader(int pageCount) {
    pageRtfHeaders_.resize(static_cast<std::size_t>(pageCount));
    pageRtfHeaders_.back() = exportRtfHeader_;
}

void ExportSettings::writeExport(const std::vector<Page> &pages, const QString &title, ErrorReporting &errors) const {
    Expected<void> written;
    switch (exportFormat_) {
    case ExportPdf: return; // ConvertToPdf writes the file from the finished pages
    case ExportRtf: {
        RtfOptions options;
        // The first page's header serves as the document's; the current setting counts only when
        // no page was captured.
        options.header = pageRtfHeaders_.empty() ? exportRtfHeader_ : pageRtfHeaders_.front();
        options.pageHeaders = pageRtfHeaders_;
        written = writeRtf(pages, exportFile_, options);
        break;
    }
    case ExportHtmlPlainHidden:
    case ExportHtmlPlain: written = writeReference(pages, exportFile_, ReferenceOptions{title}); break;
    case ExportHtmlSite: written = writeReferenceSite(pages, exportFile_, ReferenceOptions{title}); break;
    case ExportHtmlPages:
    case ExportHtmlPagedHidden:
    case ExportHtmlPaged: {
        HtmlOptions options;
        // ExportHtmlPages shares this branch but leaves paged false.
        options.paged = exportFormat_ == ExportHtmlPaged || exportFormat_ == ExportHtmlPagedHidden;
        options.title = title;
        options.navigationTop = navigationTop_;
        options.navigationBottom = navigationBottom_;
        written = writeHtml(pages, exportFile_, options);
        break;
    }
    // A format number without a case of its own is written as plain text.
    default: written = writePlainText(pages, exportFile_); break;
    }
    if (!written)
        errors.reportError(ExportWriteFailed, QStringLiteral("Cannot write the export file '%1': %2")
                                                  .arg(exportFile_, QString::fromStdString(written.error().message)));
}

} // namespace qm::surface

#pragma once
// The export a surface writes when its document ends, and the settings of each format.
//
// Naming: the PascalCase operations are the program's drawing-surface operations, spelled as the
// windows and the engine call them; the camelCase ones are this code's own, in Qt's convention.

#include <qm/surface/PageModel.h>
#include <qm/surface/SurfaceErrors.h>

#include <QString>

#include <vector>

namespace qm::surface {

// `ExportFormat` numbers. 2 and 3 are both paged HTML; 99 (PDF) writes nothing at EndDocument,
// as ConvertToPdf makes the file from the finished pages; any other number writes plain text.
// Plain HTML (0 and 1) is the web reference, written from the document's content; 10 is the same
// reference as a folder of pages (a site), 11 the printed pages laid into one HTML file.
enum ExportFormatNumber : int {
    ExportHtmlPlainHidden = 0,
    ExportHtmlPlain = 1,
    ExportHtmlPagedHidden = 2,
    ExportHtmlPaged = 3,
    ExportRtf = 4,
    ExportHtmlSite = 10,
    ExportHtmlPages = 11,
    ExportPdf = 99,
};

class ExportSettings {
public:
    ExportSettings();
    ExportSettings(const ExportSettings &) = delete;
    ExportSettings &operator=(const ExportSettings &) = delete;

    // Export, written at the end of the document when ExportFile is not "". ExportRtfHeader is
    // taken for each page as it stands when that page ends, so a section's header stays on its
    // pages.
    QString ExportFile() const { return exportFile_; }
    void setExportFile(const QString &path) { exportFile_ = path; }
    int ExportFormat() const { return exportFormat_; }
    void setExportFormat(int format) { exportFormat_ = format; }
    QString ExportRtfHeader() const { return exportRtfHeader_; }
    void setExportRtfHeader(const QString &rtf) { exportRtfHeader_ = rtf; }
    // The header of page `number` (1-based) as it was captured; "" for a page not reached.
    QString pageRtfHeader(int number) const;
    // Bars of paged HTML: 0 above the page, 1 below it. Any other position is ignored.
    QString ExportHtmlNavigation(int position) const;
    void setExportHtmlNavigation(int position, const QString &bar);

    // Keeps ExportRtfHeader as the header of page `pageCount`, the page that is ending.
    void capturePageRtfHeader(int pageCount);
    void clearPageRtfHeaders() { pageRtfHeaders_.clear(); }
    // Writes `pages` to ExportFile in ExportFormat; a file that cannot be written is reported to
    // `errors`. The HTML's <title> is `title`.
    void writeExport(const std::vector<Page> &pages, const QString &title, ErrorReporting &errors) const;

private:
    QString exportFile_;
    int exportFormat_ = ExportRtf;
    QString exportRtfHeader_;
    std::vector<QString> pageRtfHeaders_; // one per page, as it stood when the page ended
    QString navigationTop_;
    QString navigationBottom_;
};

} // namespace qm::surface

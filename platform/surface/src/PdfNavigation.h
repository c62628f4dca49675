#pragma once
// What a reader of the PDF navigates by, added to the file Qt's PDF writer made (it has no API
// for any of it): the outline, the links of the page model's runs to their targets, the document
// information and the viewer's opening mode. The parts are joined and the outline added through
// libqpdf, whose object model writes every object; the links follow as an update (PdfLinks.h).

#include "PdfLinks.h"

#include <qm/surface/PageModel.h>

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

namespace qm::surface {

struct PdfInfo {
    QString title;
    QString subject;
    QString creator;
};

// One PDF of the files in `parts` (as Qt wrote consecutive runs of `pages`, in their order) with
// the outline, the `links` (one list a page, collectPdfLinks) and information added; the first
// part's catalogue and information are the file's. Raises std::exception (qpdf's) when a part
// cannot be read.
std::string addPdfNavigation(const std::vector<QByteArray> &parts, const std::vector<Page> &pages,
                             const std::vector<std::vector<PdfLink>> &links, const PdfInfo &info);

} // namespace qm::surface

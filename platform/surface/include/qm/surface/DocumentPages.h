#pragma once
// The pages of the document a surface writes, its title, and whether it is open. The page being
// written is the last one; the surface's other parts write onto it through openPage.
//
// Naming: the PascalCase operations are the program's drawing-surface operations, spelled as the
// windows and the engine call them; the camelCase ones are this code's own, in Qt's convention.

#include <qm/surface/PageModel.h>

#include <QString>

#include <vector>

namespace qm::surface {

class DocumentPages {
public:
    bool isDocumentOpen() const { return open_; }
    int PageCount() const { return static_cast<int>(pages_.size()); }
    int CurrentPage() const { return PageCount(); }
    // 1-based; the page being written is the last one.
    const Page &page(int number) const;
    const std::vector<Page> &pages() const { return pages_; }
    // The first page from `startPage` on whose text holds `text`; 0 when none does.
    int FindText(const QString &text, int startPage) const;
    // Names the document for its readers: the PDF's title, the HTML's <title>. A new document
    // starts without one.
    QString DocumentTitle() const { return documentTitle_; }
    void setDocumentTitle(const QString &title) { documentTitle_ = title; }

    // The page being written; null without an open document.
    Page *openPage() { return open_ && !pages_.empty() ? &pages_.back() : nullptr; }
    Page &addPage(Page page);
    void setDocumentOpen(bool open) { open_ = open; }
    void clearPages() { pages_.clear(); }

private:
    std::vector<Page> pages_;
    bool open_ = false;
    QString documentTitle_;
};

} // namespace qm::surface

#pragma once
// Finding text in a document's pages, as the preview's find bar does: through the page model's
// own text runs, so that what is found is what is drawn. A declaration line is painted token by
// token, one run each; runs on one line are read as one text, so that "Sub Open" is found across
// its runs. Headers and footers repeat on every page and are left out.

#include "qm/surface/PageModel.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

namespace qm::output {

struct FindHit {
    int page = 0; // 1-based
    QRectF area;  // in twips on the page: the found text's line box
};

// Every place on `pages` where `text` occurs, ignoring case, in page and reading order. An empty
// or blank text finds nothing.
std::vector<FindHit> findInPages(const std::vector<surface::Page> &pages, const QString &text);

// What a reader copies at `point` (twips) of `page`: the line of text there, with the lines a
// wrap made of it joined again (a declaration as one line), and the name there: the member, type
// or heading whose place is on that line, else the word under the point. Both empty when no text
// lies at the point.
struct CopyableText {
    QString line;
    QString name;
};
CopyableText textAt(const surface::Page &page, QPointF point);

// A line of text of a page as a reader selects it: its text (wrapped lines stay apart) and its
// box in twips.
struct TextLineBox {
    QString text;
    QRectF area;
};
// The lines of `page`, in the order they were written, which is the order a reader reads them.
std::vector<TextLineBox> textLines(const surface::Page &page);
// The index in `lines` of the line at `point` (twips), else of the first line below or right
// of it; lines.size() when there is none.
std::size_t lineAtOrAfter(const std::vector<TextLineBox> &lines, QPointF point);

// The hits of one search and the one shown, as the find bar steps through them.
class PreviewFind {
public:
    // Searches `pages` afresh when the text or the number of pages changed since the last search,
    // and keeps the hit shown when the search is the same. Returns the number of hits.
    std::size_t search(const std::vector<surface::Page> &pages, const QString &text);
    // Steps to the next hit (or the previous one), round from the last to the first; the first
    // step goes to the first hit on or after `fromPage`. nullptr when there is none.
    const FindHit *step(bool forward, int fromPage);
    const FindHit *current() const;
    // 1-based position of the hit shown, 0 before the first step.
    std::size_t currentNumber() const { return current_; }
    std::size_t count() const { return hits_.size(); }
    void clear();

private:
    QString text_;
    std::size_t pages_ = 0;
    std::vector<FindHit> hits_;
    std::size_t current_ = 0;
};

} // namespace qm::output

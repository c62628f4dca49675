/*
 * Places text on the open page, turning strings into positioned runs and moving a cursor through
 * lines, columns and pages. Paragraph text is split at newlines and tabs, wrapped to the column
 * and aligned line by line, while inline text is appended to the current line unwrapped. Both make
 * room first, since a break can replace the open page, then write runs that grow the line height,
 * and ending a line moves the cursor down by that height. A line height of zero marks a line with
 * nothing on it yet, and many decisions rest on that.
 */
#include <qm/surface/LayoutCursor.h>

#include <qm/surface/Fonts.h>
#include <qm/surface/LineBreaking.h>

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <utility>

namespace qm::surface {

LayoutCursor::LayoutCursor(DocumentPages &document, const PageFrame &frame, const PageEvents &events,
                           const LinePen &pen, std::function<void()> breakPage)
    : document_(document), frame_(frame), events_(events), pen_(pen), breakPage_(std::move(breakPage)) {}

void LayoutCursor::startPage() {
    column_ = 1;
    moveToColumnStart();
}

void LayoutCursor::clearNavigation() {
    pendingTargets_.clear();
    link_.clear();
}

// Drops the line state and table without touching any page. Resetting lineFirstOp_ matters because
// it indexes into one page's ops and means nothing for another page.
void LayoutCursor::discardLayout() {
    column_ = 1;
    line_ = 1;
    lineHeight_ = 0;
    lineAscent_ = 0;
    lineFirstOp_ = 0;
    table_.reset();
}

void LayoutCursor::BreakColumn() {
    if (!document_.isDocumentOpen()) return;
    // With two columns, a break in column 1 moves to column 2, and a break in column 2 goes to the
    // page callback instead.
    if (column_ >= frame_.geometry().columns) {
        breakPage_();
        return;
    }
    ++column_;
    moveToColumnStart();
}

void LayoutCursor::startLine() {
    lineHeight_ = 0;
    lineAscent_ = 0;
    const Page *page = document_.openPage();
    // Remembers where this line's ops begin, so that later baseline and alignment changes leave
    // earlier lines alone.
    lineFirstOp_ = page ? page->ops.size() : 0;
}

void LayoutCursor::moveToColumnStart() {
    line_ = 1;
    startLine();
    x_ = frame_.columnLeft(column_) + indentLeft_;
    y_ = frame_.geometry().marginTop;
}

void LayoutCursor::LoadTextArea() {
    rectLeft_ = frame_.columnLeft(column_);
    rectTop_ = frame_.geometry().marginTop;
    rectRight_ = frame_.columnRight(column_);
    rectBottom_ = frame_.textBottom();
}

// lineSpacing_ is a percentage: a font spacing of 240 at 150 gives an advance of 360.
double LayoutCursor::lineAdvance(const TextFont &font) const {
    return measuredFont(font)->lineSpacing() * lineSpacing_ / 100.0;
}

void LayoutCursor::setIndentLeft(double twips) {
    // The cursor follows the new indent only while the line is empty and x_ still stands at the
    // old indent. This must run before indentLeft_ is overwritten.
    if (lineHeight_ == 0 && x_ == frame_.columnLeft(column_) + indentLeft_) x_ = frame_.columnLeft(column_) + twips;
    indentLeft_ = twips;
}

void LayoutCursor::makeRoomForLine() {
    // Only at the start of a line: a run is never split from the runs before it on its line.
    if (lineHeight_ > 0 || line_ < 2 || events_.atMaxEventDepth()) return;
    if (y_ + lineAdvance(font_) <= frame_.textBottom()) return;
    BreakColumn();
    x_ = frame_.columnLeft(column_) + indentLeft_;
}

void LayoutCursor::writeRun(const QString &text) {
    if (text.contains(u'\t')) {
        // A tab moves to the next default stop from the column's left edge, as a word processor
        // places it; the pieces between tabs are runs of their own.
        const QStringList pieces = text.split(u'\t');
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0) advanceToTabStop();
            writePlainRun(pieces[i]);
        }
        return;
    }
    writePlainRun(text);
}

void LayoutCursor::AddTarget(NavTarget target) { pendingTargets_.push_back(std::move(target)); }

void LayoutCursor::placeTargets(Page &page, TextRun &run) {
    if (pendingTargets_.empty()) return;
    run.firstTarget = static_cast<std::int32_t>(page.targets.size());
    // The count is held in 8 bits, so of 300 pending targets 255 are placed and the other 45 are
    // dropped by the clear below.
    run.targetCount = static_cast<std::uint8_t>(std::min<std::size_t>(pendingTargets_.size(), 255));
    for (std::size_t i = 0; i < run.targetCount; ++i) {
        NavTarget &target = pendingTargets_[i];
        target.x = run.x;
        target.top = run.top;
        page.targets.push_back(std::move(target));
    }
    pendingTargets_.clear();
}

void LayoutCursor::advanceToTabStop() {
    const double left = frame_.columnLeft(column_);
    // Adding 1 after the floor always moves forward. If stops were 720 apart, an offset of 1500
    // would go to 2160, and so would an offset of exactly 1440.
    x_ = left + (std::floor((x_ - left) / DefaultTabStop) + 1) * DefaultTabStop;
    // The line is no longer empty: what follows may wrap rather than being split.
    lineHeight_ = std::max(lineHeight_, lineAdvance(font_));
}

void LayoutCursor::writePlainRun(const QString &text) {
    Page *page = document_.openPage();
    if (!page || text.isEmpty()) return;
    const std::shared_ptr<const MeasuredFont> measured = measuredFont(font_);
    const QFontMetricsF &metrics = measured->metrics();
    const double width = measured->width(text);
    // Runs of one line share a baseline: a taller font lowers the runs already on the line.
    if (metrics.ascent() > lineAscent_) {
        lineAscent_ = metrics.ascent();
        for (std::size_t i = lineFirstOp_; i < page->ops.size(); ++i)
            if (auto *run = std::get_if<TextRun>(&page->ops[i])) run->baseline = run->top + lineAscent_;
    }
    TextRun run{x_, y_, y_ + lineAscent_, width, text, font_, textColor_, nextJoin_};
    run.outlineLevel = outlineLevel_;
    // The join describes only the first run after a wrap, so it is used up here.
    nextJoin_ = LineJoin::None;
    // What a page event writes (a header, a watermark caption) is no place a link leads to.
    if (!events_.inPageEvent()) {
        run.link = link_;
        placeTargets(*page, run);
    }
    page->ops.emplace_back(std::move(run));
    x_ += width;
    lineHeight_ = std::max(lineHeight_, lineAdvance(font_));
}

// Moves the runs of the current line right for right or centred text. The line was laid out from
// its start, so the free room is what lies between the last run and the column's right edge.
void LayoutCursor::alignLine() {
    Page *page = document_.openPage();
    if (!page || alignment_ == AlignLeft || lineHeight_ == 0) return;
    // With the right edge at 9000 and x_ at 6000 the room is 3000: right alignment shifts by 3000,
    // centring by 1500.
    const double room = frame_.columnRight(column_) - x_;
    if (room <= 0) return;
    const double shift = alignment_ == AlignRight ? room : room / 2;
    for (std::size_t i = lineFirstOp_; i < page->ops.size(); ++i)
        if (auto *run = std::get_if<TextRun>(&page->ops[i])) run->x += shift;
    x_ += shift;
}

void LayoutCursor::endLine() {
    // An empty line still takes up the height of the current font.
    y_ += lineHeight_ > 0 ? lineHeight_ : lineAdvance(font_);
    startLine();
    ++line_;
    x_ = frame_.columnLeft(column_) + indentLeft_;
}

void LayoutCursor::InlineText(const QString &text) {
    if (!document_.isDocumentOpen() || text.isEmpty()) return;
    makeRoomForLine();
    writeRun(text);
}

// Wraps text from the current cursor position, so it can continue a line begun by InlineText.
// Empty text still produces one blank line.
void LayoutCursor::ParagraphText(const QString &text) {
    if (!document_.isDocumentOpen()) return;
    const MeasureText measure = [measured = measuredFont(font_)](QStringView part) { return measured->width(part); };
    const QStringList hardLines = text.split(u'\n');
    for (qsizetype i = 0; i < hardLines.size(); ++i) {
        if (i > 0) endParagraphLine();
        if (hardLines[i].isEmpty()) makeRoomForLine();
        // Text after a tab starts at the next tab stop and wraps from there.
        const QStringList segments = hardLines[i].split(u'\t');
        for (qsizetype j = 0; j < segments.size(); ++j) {
            if (j > 0) {
                makeRoomForLine();
                advanceToTabStop();
            }
            QStringView rest = segments[j];
            while (!rest.isEmpty()) {
                makeRoomForLine();
                // Read again for each piece, because earlier text or a tab on the line means this
                // piece does not start it.
                const bool fresh = lineHeight_ == 0;
                const TakenLine taken = takeLine(rest, frame_.columnRight(column_) - x_, fresh, measure);
                writePlainRun(taken.text);
                rest = rest.mid(taken.consumed);
                if (!rest.isEmpty()) {
                    alignLine();
                    endLine();
                    // Consuming more than was written means a separator was dropped at the wrap:
                    // "one" written with 4 characters consumed joins by Space, while 3 consumed
                    // joins Direct. It is set after the write, which would otherwise clear it.
                    nextJoin_ = taken.consumed > taken.text.size() ? LineJoin::Space : LineJoin::Direct;
                }
            }
        }
        alignLine();
    }
    endParagraphLine();
    y_ += spaceAfter_;
    // The outline level holds for one paragraph only.
    outlineLevel_ = 0;
}

// A line with no content is recorded as a zero-width entry in blankLines, apart from ops, before
// the cursor moves on.
void LayoutCursor::endParagraphLine() {
    if (lineHeight_ == 0) {
        if (Page *page = document_.openPage()) {
            const double ascent = measuredFont(font_)->metrics().ascent();
            page->blankLines.push_back(TextRun{x_, y_, y_ + ascent, 0, QString(), font_, textColor_});
        }
    }
    endLine();
}

double LayoutCursor::MeasureWidth(const QString &text) const { return measuredFont(font_)->width(text); }

// Counts newlines only, ignoring wrapping and lineSpacing_, so "a\nb" measures two font line
// spacings.
double LayoutCursor::MeasureHeight(const QString &text) const {
    return static_cast<double>(text.count(u'\n') + 1) * fontMetrics(font_).lineSpacing();
}

// Repeats the wrapping of ParagraphText without writing or moving the cursor, and leaves the
// result in measuredHeight_. Three lines with an advance of 240 and a spaceAfter_ of 120 give 840.
void LayoutCursor::MeasureParagraphText(const QString &text) {
    const MeasureText measure = [measured = measuredFont(font_)](QStringView part) { return measured->width(part); };
    const double lineStart = frame_.columnLeft(column_) + indentLeft_;
    const double right = frame_.columnRight(column_);
    int lines = 0;
    // The first line starts at the cursor and may already hold text; later ones start at the
    // indent.
    double x = x_;
    bool fresh = lineHeight_ == 0;
    for (const QString &hardLine : text.split(u'\n')) {
        QStringView rest = hardLine;
        ++lines;
        while (!rest.isEmpty()) {
            const TakenLine taken = takeLine(rest, right - x, fresh, measure);
            rest = rest.mid(taken.consumed);
            if (rest.isEmpty()) break;
            ++lines;
            x = lineStart;
            fresh = true;
        }
        x = lineStart;
        fresh = true;
    }
    measuredHeight_ = lines * lineAdvance(font_) + spaceAfter_;
}

void LayoutCursor::setPicture(const QImage &image) {
    Page *page = document_.openPage();
    // A null image or a rectangle without positive width and height adds nothing.
    if (!page || image.isNull() || rectRight_ <= rectLeft_ || rectBottom_ <= rectTop_) return;
    page->pictures.push_back(PictureOp{rectLeft_, rectTop_, rectRight_, rectBottom_, image});
}

TextStyle LayoutCursor::currentStyle() const {
    return TextStyle{font_, textColor_, indentLeft_, spaceAfter_, lineSpacing_, alignment_};
}

// Assigns indentLeft_ directly, so unlike setIndentLeft it leaves x_ in place, and the indent
// takes effect at the next line start.
void LayoutCursor::applyStyle(const TextStyle &style) {
    font_ = style.font;
    textColor_ = style.color;
    indentLeft_ = style.indentLeft;
    spaceAfter_ = style.spaceAfter;
    lineSpacing_ = style.lineSpacing;
    alignment_ = style.alignment;
}

} // namespace qm::surface

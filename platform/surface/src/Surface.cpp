#include <qm/surface/Surface.h>

#include <qm/surface/Fonts.h>
#include <qm/surface/HtmlWriter.h>
#include <qm/surface/LineBreaking.h>

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <array>
#include <stdexcept>
#include <string>

namespace qm::surface {

namespace {

// "left|centre|right"; a text without "|" is all left section, and any further "|" stays part
// of the right section.
std::array<QString, 3> splitSections(const QString &text)
{
    std::array<QString, 3> sections;
    const qsizetype first = text.indexOf(u'|');
    if (first < 0) {
        sections[0] = text;
        return sections;
    }
    sections[0] = text.left(first);
    const qsizetype second = text.indexOf(u'|', first + 1);
    if (second < 0) {
        sections[1] = text.mid(first + 1);
    } else {
        sections[1] = text.mid(first + 1, second - first - 1);
        sections[2] = text.mid(second + 1);
    }
    return sections;
}

PageBand layoutBandUncached(const QString &text, const FontSpec &font, Rgb color, double bandTop,
                             double bandHeight, double left, double right)
{
    PageBand band{text, {}};
    const std::shared_ptr<const MeasuredFont> measured = measuredFont(font);
    const QFontMetricsF &metrics = measured->metrics();
    const double top = bandTop + (bandHeight - metrics.height()) / 2;
    std::array<QString, 3> sections = splitSections(text);
    // A blank section ("{Blank}" is one space) draws nothing.
    for (QString &section : sections)
        if (section.trimmed().isEmpty()) section.clear();
    std::array<double, 3> widths{};
    for (std::size_t i = 0; i < sections.size(); ++i) widths[i] = measured->width(sections[i]);

    // The centre keeps its place; a side section too long for the room beside it loses its far
    // end (the left one) or its beginning (the right one: a path keeps its file name), so that
    // sections never overlap.
    constexpr double SectionGap = 120;
    const double centreWidth = std::min(widths[1], right - left);
    const double centreLeft = left + (right - left - centreWidth) / 2;
    double leftRoom = sections[1].isEmpty() ? right - left : centreLeft - SectionGap - left;
    double rightRoom = sections[1].isEmpty() ? right - left : right - (centreLeft + centreWidth + SectionGap);
    if (sections[1].isEmpty() && !sections[0].isEmpty())
        rightRoom = right - left - widths[0] - SectionGap;
    leftRoom = std::max(0.0, leftRoom);
    rightRoom = std::max(0.0, rightRoom);
    // A section that fits is what eliding would give back; only one that does not is elided.
    const auto elide = [&](std::size_t i, Qt::TextElideMode mode, double room) {
        if (widths[i] <= room) return;
        sections[i] = metrics.elidedText(sections[i], mode, room);
        widths[i] = measured->width(sections[i]);
    };
    elide(0, Qt::ElideRight, leftRoom);
    elide(1, Qt::ElideRight, right - left);
    elide(2, Qt::ElideLeft, rightRoom);

    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (sections[i].isEmpty()) continue;
        const double width = widths[i];
        const double x = i == 0 ? left : i == 1 ? left + (right - left - width) / 2 : right - width;
        band.runs.push_back(TextRun{x, top, top + metrics.ascent(), width, sections[i], font, color});
    }
    return band;
}

// A page is dressed again whenever its header, footer or border changes, and most pages carry the
// bands of the page before (only the page number differs): the bands laid out last are kept, so
// that the same band is not elided and measured again.
PageBand layoutBand(const QString &text, const FontSpec &font, Rgb color, double bandTop,
                    double bandHeight, double left, double right)
{
    struct Kept {
        QString text;
        FontSpec font;
        Rgb color;
        double bandTop, bandHeight, left, right;
        PageBand band;
    };
    constexpr std::size_t KeptBands = 8;
    thread_local std::vector<Kept> kept;
    for (const Kept &k : kept)
        if (k.text == text && k.font == font && k.color == color && k.bandTop == bandTop && k.bandHeight == bandHeight
            && k.left == left && k.right == right)
            return k.band;
    if (kept.size() >= KeptBands) kept.erase(kept.begin());
    kept.push_back({text, font, color, bandTop, bandHeight, left, right,
                    layoutBandUncached(text, font, color, bandTop, bandHeight, left, right)});
    return kept.back().band;
}

// x of the line between column `column` and the next: the middle of the gap between them.
double columnGapMiddle(const PageGeometry &g, int column)
{
    const int columns = std::max(1, g.columns);
    const double area = g.width - g.marginLeft - g.marginRight;
    const double width = (area - (columns - 1) * g.columnSpacing) / columns;
    return g.marginLeft + column * width + (column - 0.5) * g.columnSpacing;
}

std::vector<LineOp> borderLines(const PageGeometry &g, int kind, double gap, double penWidth, Rgb color)
{
    const double left = g.marginLeft - gap;
    const double right = g.width - g.marginRight + gap;
    const double top = g.marginTop - gap;
    const double bottom = g.height - g.marginBottom + gap;
    const bool box = kind == 4 || kind == 7;
    const bool topLine = box || kind == 2 || kind == 3 || kind == 6;
    const bool bottomLine = box || kind == 1 || kind == 3 || kind == 6;
    const bool columnLines = kind >= 5 && kind <= 7;
    std::vector<LineOp> found;
    if (topLine) found.push_back(LineOp{left, top, right, top, penWidth, color});
    if (bottomLine) found.push_back(LineOp{left, bottom, right, bottom, penWidth, color});
    if (box) {
        found.push_back(LineOp{left, top, left, bottom, penWidth, color});
        found.push_back(LineOp{right, top, right, bottom, penWidth, color});
    }
    if (columnLines)
        for (int column = 1; column < g.columns; ++column) {
            const double x = columnGapMiddle(g, column);
            found.push_back(LineOp{x, top, x, bottom, penWidth, color});
        }
    return found;
}

} // namespace

// Counts how deeply page events nest, so that handlers breaking pages cannot recurse for ever.
class Surface::EventScope {
public:
    explicit EventScope(int &depth) : depth_(depth) { ++depth_; }
    ~EventScope() { --depth_; }
    EventScope(const EventScope &) = delete;
    EventScope &operator=(const EventScope &) = delete;

private:
    int &depth_;
};

Surface::Surface()
    : navigationTop_(defaultHtmlNavigation(HtmlNavigation::Top)),
      navigationBottom_(defaultHtmlNavigation(HtmlNavigation::Bottom))
{
}

const Page &Surface::page(int number) const
{
    if (number < 1 || number > PageCount()) throw std::out_of_range("surface: no page " + std::to_string(number));
    return pages_[static_cast<std::size_t>(number - 1)];
}

Page *Surface::openPage() { return open_ && !pages_.empty() ? &pages_.back() : nullptr; }

void Surface::StartDocument()
{
    pages_.clear();
    pageRtfHeaders_.clear();
    pendingTargets_.clear();
    link_.clear();
    documentTitle_.clear();
    open_ = true;
    beginPage();
}

void Surface::EndDocument()
{
    if (!open_) return;
    raise(onEndPage_);
    finishPage();
    open_ = false;
    if (!exportFile_.isEmpty()) writeExport();
    if (!previewMode_ && !pages_.empty()) PrintDocument(false, 1, PageCount());
}

void Surface::DiscardDocument()
{
    pages_.clear();
    pageRtfHeaders_.clear();
    open_ = false;
    column_ = 1;
    line_ = 1;
    lineHeight_ = 0;
    lineAscent_ = 0;
    lineFirstOp_ = 0;
    table_.reset();
}

void Surface::BreakPage()
{
    if (!open_) return;
    raise(onEndPage_);
    finishPage();
    beginPage();
}

void Surface::BreakColumn()
{
    if (!open_) return;
    if (column_ >= geometry_.columns) {
        BreakPage();
        return;
    }
    ++column_;
    moveToColumnStart();
}

void Surface::beginPage()
{
    Page page;
    page.geometry = geometry_;
    page.outputScale = scaleOutput_;
    // Pages of a document hold about as many runs as the last: grown once, not moved run by run.
    if (!pages_.empty()) page.ops.reserve(pages_.back().ops.size());
    pages_.push_back(std::move(page));
    column_ = 1;
    moveToColumnStart();
    dressPage(pages_.back());
    raise(onNewPage_);
}

void Surface::finishPage()
{
    Page *page = openPage();
    if (!page) return;
    dressPage(*page);
    pageRtfHeaders_.resize(pages_.size());
    pageRtfHeaders_.back() = exportRtfHeader_;
}

// By value: a handler may replace itself while it runs.
void Surface::raise(PageHandler handler)
{
    if (!handler || eventDepth_ >= MaxEventDepth) return;
    EventScope scope(eventDepth_);
    handler();
}

void Surface::startLine()
{
    lineHeight_ = 0;
    lineAscent_ = 0;
    const Page *page = openPage();
    lineFirstOp_ = page ? page->ops.size() : 0;
}

void Surface::moveToColumnStart()
{
    line_ = 1;
    startLine();
    x_ = columnLeft(column_) + indentLeft_;
    y_ = geometry_.marginTop;
}

double Surface::columnLeft(int column) const
{
    const int columns = std::max(1, geometry_.columns);
    const double area = geometry_.width - geometry_.marginLeft - geometry_.marginRight;
    const double width = (area - (columns - 1) * geometry_.columnSpacing) / columns;
    return geometry_.marginLeft + (column - 1) * (width + geometry_.columnSpacing);
}

double Surface::columnRight(int column) const
{
    const int columns = std::max(1, geometry_.columns);
    const double area = geometry_.width - geometry_.marginLeft - geometry_.marginRight;
    const double width = (area - (columns - 1) * geometry_.columnSpacing) / columns;
    return columnLeft(column) + width;
}

void Surface::LoadTextArea()
{
    rectLeft_ = columnLeft(column_);
    rectTop_ = geometry_.marginTop;
    rectRight_ = columnRight(column_);
    rectBottom_ = textBottom();
}

double Surface::lineAdvance(const FontSpec &font) const
{
    return measuredFont(font)->lineSpacing() * lineSpacing_ / 100.0;
}

void Surface::setIndentLeft(double twips)
{
    if (lineHeight_ == 0 && x_ == columnLeft(column_) + indentLeft_) x_ = columnLeft(column_) + twips;
    indentLeft_ = twips;
}

void Surface::makeRoomForLine()
{
    // Only at the start of a line: a run is never split from the runs before it on its line.
    if (lineHeight_ > 0 || line_ < 2 || eventDepth_ >= MaxEventDepth) return;
    if (y_ + lineAdvance(font_) <= textBottom()) return;
    BreakColumn();
    x_ = columnLeft(column_) + indentLeft_;
}

void Surface::writeRun(const QString &text)
{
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

void Surface::AddTarget(NavTarget target) { pendingTargets_.push_back(std::move(target)); }

void Surface::placeTargets(Page &page, TextRun &run)
{
    if (pendingTargets_.empty()) return;
    run.firstTarget = static_cast<std::int32_t>(page.targets.size());
    run.targetCount = static_cast<std::uint8_t>(std::min<std::size_t>(pendingTargets_.size(), 255));
    for (std::size_t i = 0; i < run.targetCount; ++i) {
        NavTarget &target = pendingTargets_[i];
        target.x = run.x;
        target.top = run.top;
        page.targets.push_back(std::move(target));
    }
    pendingTargets_.clear();
}

void Surface::advanceToTabStop()
{
    const double left = columnLeft(column_);
    x_ = left + (std::floor((x_ - left) / DefaultTabStop) + 1) * DefaultTabStop;
    // The line is no longer empty: what follows may wrap rather than being split.
    lineHeight_ = std::max(lineHeight_, lineAdvance(font_));
}

void Surface::writePlainRun(const QString &text)
{
    Page *page = openPage();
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
    nextJoin_ = LineJoin::None;
    // What a page event writes (a header, a watermark caption) is no place a link leads to.
    if (eventDepth_ == 0) {
        run.link = link_;
        placeTargets(*page, run);
    }
    page->ops.emplace_back(std::move(run));
    x_ += width;
    lineHeight_ = std::max(lineHeight_, lineAdvance(font_));
}

// Moves the runs of the current line right for right or centred text. The line was laid out from
// its start, so the free room is what lies between the last run and the column's right edge.
void Surface::alignLine()
{
    Page *page = openPage();
    if (!page || alignment_ == AlignLeft || lineHeight_ == 0) return;
    const double room = columnRight(column_) - x_;
    if (room <= 0) return;
    const double shift = alignment_ == AlignRight ? room : room / 2;
    for (std::size_t i = lineFirstOp_; i < page->ops.size(); ++i)
        if (auto *run = std::get_if<TextRun>(&page->ops[i])) run->x += shift;
    x_ += shift;
}

void Surface::endLine()
{
    y_ += lineHeight_ > 0 ? lineHeight_ : lineAdvance(font_);
    startLine();
    ++line_;
    x_ = columnLeft(column_) + indentLeft_;
}

void Surface::InlineText(const QString &text)
{
    if (!open_ || text.isEmpty()) return;
    makeRoomForLine();
    writeRun(text);
}

void Surface::ParagraphText(const QString &text)
{
    if (!open_) return;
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
                const bool fresh = lineHeight_ == 0;
                const TakenLine taken = takeLine(rest, columnRight(column_) - x_, fresh, measure);
                writePlainRun(taken.text);
                rest = rest.mid(taken.consumed);
                if (!rest.isEmpty()) {
                    alignLine();
                    endLine();
                    nextJoin_ = taken.consumed > taken.text.size() ? LineJoin::Space : LineJoin::Direct;
                }
            }
        }
        alignLine();
    }
    endParagraphLine();
    y_ += spaceAfter_;
    outlineLevel_ = 0;
}

void Surface::endParagraphLine()
{
    if (lineHeight_ == 0) {
        if (Page *page = openPage()) {
            const double ascent = measuredFont(font_)->metrics().ascent();
            page->blankLines.push_back(TextRun{x_, y_, y_ + ascent, 0, QString(), font_, textColor_});
        }
    }
    endLine();
}

double Surface::MeasureWidth(const QString &text) const { return measuredFont(font_)->width(text); }

double Surface::MeasureHeight(const QString &text) const
{
    return static_cast<double>(text.count(u'\n') + 1) * fontMetrics(font_).lineSpacing();
}

void Surface::MeasureParagraphText(const QString &text)
{
    const MeasureText measure = [measured = measuredFont(font_)](QStringView part) { return measured->width(part); };
    const double lineStart = columnLeft(column_) + indentLeft_;
    const double right = columnRight(column_);
    int lines = 0;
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

void Surface::DrawLine(double x1, double y1, double x2, double y2)
{
    if (Page *page = openPage()) page->ops.emplace_back(LineOp{x1, y1, x2, y2, penWidth_, penColor_});
}

void Surface::setHeaderText(const QString &text)
{
    headerText_ = text;
    if (Page *page = openPage()) dressPage(*page);
}

void Surface::setFooterText(const QString &text)
{
    footerText_ = text;
    if (Page *page = openPage()) dressPage(*page);
}

void Surface::setPicture(const QImage &image)
{
    Page *page = openPage();
    if (!page || image.isNull() || rectRight_ <= rectLeft_ || rectBottom_ <= rectTop_) return;
    page->pictures.push_back(PictureOp{rectLeft_, rectTop_, rectRight_, rectBottom_, image});
}

void Surface::setPageBorder(int kind)
{
    pageBorder_ = std::clamp(kind, 0, 7);
    if (Page *page = openPage()) dressPage(*page);
}

void Surface::setScaleOutput(double percent)
{
    scaleOutput_ = percent > 0 ? percent : 100;
    if (Page *page = openPage()) page->outputScale = scaleOutput_;
}

void Surface::dressPage(Page &page) const
{
    page.border = pageBorder_;
    page.borderLines = borderLines(page.geometry, pageBorder_, BorderGap, penWidth_, penColor_);
    const PageGeometry &g = page.geometry;
    const double left = g.marginLeft;
    const double right = g.width - g.marginRight;
    page.header = layoutBand(headerText_, headerFont_, headerColor_, 0, g.marginTop, left, right);
    page.footer = layoutBand(footerText_, headerFont_, headerColor_, g.height - g.marginBottom, g.marginBottom,
                             left, right);
}

int Surface::FindText(const QString &text, int startPage) const
{
    if (text.isEmpty()) return 0;
    for (int number = std::max(1, startPage); number <= PageCount(); ++number) {
        QString all;
        for (const DrawOp &op : page(number).ops)
            if (const auto *run = std::get_if<TextRun>(&op)) all += run->text;
        if (all.contains(text)) return number;
    }
    return 0;
}

void Surface::setMarginLeft(double twips)
{
    geometry_.marginLeft = twips;
    applyGeometry();
}

void Surface::setMarginTop(double twips)
{
    geometry_.marginTop = twips;
    applyGeometry();
}

void Surface::setMarginRight(double twips)
{
    geometry_.marginRight = twips;
    applyGeometry();
}

void Surface::setMarginBottom(double twips)
{
    geometry_.marginBottom = twips;
    applyGeometry();
}

void Surface::setPageWidth(double twips)
{
    geometry_.width = twips;
    applyGeometry();
}

void Surface::setPageHeight(double twips)
{
    geometry_.height = twips;
    applyGeometry();
}

void Surface::setColumnSpacing(double twips)
{
    geometry_.columnSpacing = twips;
    applyGeometry();
}

void Surface::setColumns(int columns)
{
    geometry_.columns = std::max(1, columns);
    applyGeometry();
}

void Surface::applyGeometry()
{
    if (Page *page = openPage()) page->geometry = geometry_;
}

} // namespace qm::surface

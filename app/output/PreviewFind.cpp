#include "output/PreviewFind.h"

#include "qm/surface/Fonts.h"

#include <algorithm>
#include <cmath>
#include <variant>

namespace qm::output {

namespace {

// Runs whose tops differ by less than this stand on one line.
constexpr double SameLine = 1.0; // twips
// A gap wider than this between two runs of a line reads as a space.
constexpr double WordGap = 20.0; // twips

// A run's place in its line's text.
struct Piece {
    const surface::TextRun *run = nullptr;
    qsizetype start = 0; // index of the run's first character in the line's text
};

struct Line {
    QString text;
    std::vector<Piece> pieces; // in reading order; spaces read from gaps belong to none
    const surface::TextRun *first = nullptr;
    double top = 0, left = 0, right = 0; // twips
};

std::vector<Line> linesOf(const surface::Page &page) {
    std::vector<Line> lines;
    const surface::TextRun *previous = nullptr;
    for (const surface::DrawOp &op : page.ops) {
        const auto *run = std::get_if<surface::TextRun>(&op);
        if (!run || run->text.isEmpty()) continue;
        const bool sameLine = previous && std::abs(run->top - previous->top) < SameLine && run->x >= previous->x;
        if (!sameLine) {
            lines.emplace_back();
            lines.back().first = run;
            lines.back().top = run->top;
            lines.back().left = run->x;
        }
        previous = run;
        // The mark that begins a wrapped line is layout, not text: it only says that the line
        // goes on from the one before.
        if (surface::isContinuationMark(*run)) continue;
        Line &line = lines.back();
        if (!line.text.isEmpty() && run->x - line.right > WordGap && !line.text.endsWith(QLatin1Char(' ')))
            line.text += QLatin1Char(' ');
        line.pieces.push_back({run, line.text.size()});
        line.text += run->text;
        line.right = std::max(line.right, run->x + run->width);
    }
    return lines;
}

// The column of the page that x (twips) lies in, 0 for the first.
int columnOf(const surface::PageGeometry &geometry, double x) {
    if (geometry.columns <= 1) return 0;
    const double inner = geometry.width - geometry.marginLeft - geometry.marginRight;
    const double pitch = (inner + geometry.columnSpacing) / geometry.columns;
    if (pitch <= 0) return 0;
    return std::clamp(static_cast<int>(std::floor((x - geometry.marginLeft) / pitch)), 0, geometry.columns - 1);
}

// The bottom of a line: the lowest descent of its runs.
double bottomOf(const Line &line) {
    double bottom = line.top;
    for (const Piece &piece : line.pieces)
        bottom = std::max(bottom, piece.run->baseline + surface::measuredFont(piece.run->font)->metrics().descent());
    return bottom;
}

// The box of characters [first, last] of `line`.
QRectF areaOf(const Line &line, qsizetype first, qsizetype last) {
    QRectF area;
    for (const Piece &piece : line.pieces) {
        const qsizetype from = std::max(first, piece.start) - piece.start;
        const qsizetype to = std::min(last + 1, piece.start + piece.run->text.size()) - piece.start;
        if (from >= to) continue;
        const surface::TextRun &run = *piece.run;
        const auto font = surface::measuredFont(run.font);
        const double left = run.x + font->width(QStringView(run.text).left(from));
        const double right = run.x + font->width(QStringView(run.text).left(to));
        const QRectF box(QPointF(left, run.top), QPointF(right, run.baseline + font->metrics().descent()));
        area = area.isNull() ? box : area.united(box);
    }
    return area;
}

} // namespace

std::vector<FindHit> findInPages(const std::vector<surface::Page> &pages, const QString &text) {
    std::vector<FindHit> hits;
    const QString wanted = text.trimmed();
    if (wanted.isEmpty()) return hits;
    for (std::size_t number = 0; number < pages.size(); ++number) {
        for (const Line &line : linesOf(pages[number])) {
            for (qsizetype at = line.text.indexOf(wanted, 0, Qt::CaseInsensitive); at >= 0;
                 at = line.text.indexOf(wanted, at + wanted.size(), Qt::CaseInsensitive))
                hits.push_back({static_cast<int>(number) + 1, areaOf(line, at, at + wanted.size() - 1)});
        }
    }
    return hits;
}

CopyableText textAt(const surface::Page &page, QPointF point) {
    const std::vector<Line> lines = linesOf(page);
    const auto at = std::ranges::find_if(lines, [&](const Line &line) {
        return point.y() >= line.top && point.x() >= line.left - WordGap && point.x() <= line.right + WordGap &&
               point.y() < bottomOf(line);
    });
    if (at == lines.end()) return {};
    const auto wraps = [](const Line &line) { return line.first->joinsPrevious != surface::LineJoin::None; };
    auto begin = at;
    while (begin != lines.begin() && wraps(*begin)) --begin;
    auto end = at + 1;
    while (end != lines.end() && wraps(*end)) ++end;
    CopyableText copied;
    for (auto line = begin; line != end; ++line) {
        if (line != begin && line->first->joinsPrevious == surface::LineJoin::Space) copied.line += QLatin1Char(' ');
        copied.line += line->text;
    }
    copied.line = copied.line.trimmed();
    // The name: the place a link or the outline leads to on these lines (a wrapped declaration's
    // is on its first), else the word pointed at.
    const double top = begin->top - SameLine, bottom = bottomOf(*(end - 1));
    for (const surface::NavTarget &target : page.targets)
        if (target.top >= top && target.top < bottom && !target.title.isEmpty()) {
            copied.name = target.title;
            return copied;
        }
    // A line of a member's description or declaration belongs to the place written last before
    // it, in reading order: higher up its column, else in a column before.
    const int column = columnOf(page.geometry, begin->left);
    const surface::NavTarget *owner = nullptr;
    for (const surface::NavTarget &target : page.targets) {
        const int targetColumn = columnOf(page.geometry, target.x);
        const bool before = targetColumn < column || (targetColumn == column && target.top < top);
        if (before && !target.title.isEmpty()) owner = &target; // targets are kept in reading order
    }
    if (owner) {
        copied.name = owner->title;
        return copied;
    }
    for (const Piece &piece : at->pieces) {
        if (point.x() >= piece.run->x && point.x() <= piece.run->x + piece.run->width) {
            copied.name = piece.run->text.trimmed();
            break;
        }
    }
    return copied;
}

std::vector<TextLineBox> textLines(const surface::Page &page) {
    std::vector<TextLineBox> boxes;
    for (const Line &line : linesOf(page)) {
        if (line.text.trimmed().isEmpty()) continue;
        boxes.push_back({line.text, QRectF(QPointF(line.left, line.top), QPointF(line.right, bottomOf(line)))});
    }
    return boxes;
}

std::size_t lineAtOrAfter(const std::vector<TextLineBox> &lines, QPointF point) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].area.adjusted(-WordGap, 0, WordGap, 0).contains(point)) return i;
    // Between lines: the first one that begins below the point in its column.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QRectF &area = lines[i].area;
        if (area.top() >= point.y() && point.x() <= area.right() + WordGap) return i;
    }
    return lines.size();
}

std::size_t PreviewFind::search(const std::vector<surface::Page> &pages, const QString &text) {
    if (text.trimmed() == text_ && pages.size() == pages_) return hits_.size();
    text_ = text.trimmed();
    pages_ = pages.size();
    hits_ = findInPages(pages, text_);
    current_ = 0;
    return hits_.size();
}

const FindHit *PreviewFind::step(bool forward, int fromPage) {
    if (hits_.empty()) return nullptr;
    const std::size_t count = hits_.size();
    if (current_ == 0) {
        const auto first = std::ranges::find_if(hits_, [fromPage](const FindHit &hit) { return hit.page >= fromPage; });
        const std::size_t index = first == hits_.end() ? 0 : static_cast<std::size_t>(first - hits_.begin());
        current_ = forward ? index + 1 : (index == 0 ? count : index);
    } else {
        current_ = forward ? current_ % count + 1 : (current_ + count - 2) % count + 1;
    }
    return current();
}

const FindHit *PreviewFind::current() const { return current_ == 0 ? nullptr : &hits_[current_ - 1]; }

void PreviewFind::clear() {
    text_.clear();
    pages_ = 0;
    hits_.clear();
    current_ = 0;
}

} // namespace qm::output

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

struct LineChar {
    const surface::TextRun *run = nullptr; // nullptr for a space read from a gap
    qsizetype offset = 0;
};

struct Line {
    QString text;
    std::vector<LineChar> chars;
    const surface::TextRun *first = nullptr;
    double top = 0, bottom = 0, left = 0, right = 0; // twips
};

std::vector<Line> linesOf(const surface::Page &page) {
    std::vector<Line> lines;
    const surface::TextRun *previous = nullptr;
    for (const surface::DrawOp &op : page.ops) {
        const auto *run = std::get_if<surface::TextRun>(&op);
        if (!run || run->text.isEmpty()) continue;
        // The mark that begins a wrapped line is layout, not text: it only says that the line
        // goes on from the one before.
        const bool mark = surface::isContinuationMark(*run);
        const bool sameLine = previous && std::abs(run->top - previous->top) < SameLine && run->x >= previous->x;
        if (!sameLine) {
            lines.emplace_back();
            lines.back().first = run;
            lines.back().top = run->top;
            lines.back().left = run->x;
        }
        Line &line = lines.back();
        line.bottom = std::max(line.bottom, run->baseline + surface::measuredFont(run->font)->metrics().descent());
        previous = run;
        if (mark) continue;
        if (!line.text.isEmpty() && run->x - line.right > WordGap && !line.text.endsWith(QLatin1Char(' '))) {
            line.text += QLatin1Char(' ');
            line.chars.push_back({nullptr, 0});
        }
        line.text += run->text;
        line.right = std::max(line.right, run->x + run->width);
        for (qsizetype i = 0; i < run->text.size(); ++i) line.chars.push_back({run, i});
    }
    return lines;
}

// The box of characters [first, last] of `line`.
QRectF areaOf(const Line &line, qsizetype first, qsizetype last) {
    QRectF area;
    for (qsizetype i = first; i <= last; ++i) {
        const LineChar &at = line.chars[static_cast<std::size_t>(i)];
        if (!at.run) continue;
        const auto font = surface::measuredFont(at.run->font);
        const double left = at.run->x + font->width(QStringView(at.run->text).left(at.offset));
        const double right = at.run->x + font->width(QStringView(at.run->text).left(at.offset + 1));
        const QRectF box(QPointF(left, at.run->top), QPointF(right, at.run->baseline + font->metrics().descent()));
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
        return point.y() >= line.top && point.y() < line.bottom && point.x() >= line.left - WordGap &&
               point.x() <= line.right + WordGap;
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
    // The name: the place a link or the outline leads to on this line, else the word pointed at.
    for (const surface::NavTarget &target : page.targets)
        if (target.top >= at->top - SameLine && target.top < at->bottom && !target.title.isEmpty()) {
            copied.name = target.title;
            return copied;
        }
    for (const LineChar &character : at->chars) {
        const surface::TextRun *run = character.run;
        if (run && point.x() >= run->x && point.x() <= run->x + run->width) {
            copied.name = run->text.trimmed();
            break;
        }
    }
    return copied;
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

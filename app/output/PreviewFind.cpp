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
};

std::vector<Line> linesOf(const surface::Page &page) {
    std::vector<Line> lines;
    const surface::TextRun *previous = nullptr;
    for (const surface::DrawOp &op : page.ops) {
        const auto *run = std::get_if<surface::TextRun>(&op);
        if (!run || run->text.isEmpty() || surface::isContinuationMark(*run)) continue;
        const bool sameLine = previous && std::abs(run->top - previous->top) < SameLine && run->x >= previous->x;
        if (!sameLine) lines.emplace_back();
        Line &line = lines.back();
        if (sameLine && run->x - (previous->x + previous->width) > WordGap && !line.text.endsWith(QLatin1Char(' '))) {
            line.text += QLatin1Char(' ');
            line.chars.push_back({nullptr, 0});
        }
        line.text += run->text;
        for (qsizetype i = 0; i < run->text.size(); ++i) line.chars.push_back({run, i});
        previous = run;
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

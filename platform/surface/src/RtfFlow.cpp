#include "RtfFlow.h"

#include <qm/surface/Fonts.h>
#include <qm/surface/RtfWriter.h>

#include <algorithm>
#include <cmath>

namespace qm::surface {

namespace {

// Lines whose tops lie this close (twips) begin at the same height.
constexpr double SameTop = 1.0;

double lineTop(const std::vector<TextRun> &line) {
    double top = line.front().top;
    for (const TextRun &run : line) top = std::min(top, run.top);
    return top;
}

long naturalHeight(const std::vector<TextRun> &runs) {
    double height = 0;
    for (const TextRun &run : runs) height = std::max(height, measuredFont(run.font)->lineSpacing());
    return std::lround(std::ceil(height));
}

} // namespace

long rulePenWidth(double penWidth) { return std::clamp(std::lround(penWidth), 1L, 75L); }

std::vector<FlowParagraph> flowParagraphs(const Page &page) {
    std::vector<FlowParagraph> paragraphs;
    for (auto &line : textLines(page)) {
        const int column = columnAt(page.geometry, line.front().x);
        const double top = lineTop(line);
        if (!paragraphs.empty() && paragraphs.back().column == column &&
            std::fabs(static_cast<double>(paragraphs.back().top) - top) <= SameTop) {
            std::vector<TextRun> &runs = paragraphs.back().runs;
            runs.insert(runs.end(), line.begin(), line.end());
            std::stable_sort(runs.begin(), runs.end(), [](const TextRun &a, const TextRun &b) { return a.x < b.x; });
            continue;
        }
        paragraphs.push_back(FlowParagraph{column, std::lround(top), 0, 0, std::move(line), {}});
    }
    // A rule's paragraph ends at the rule, so that its border is drawn where the rule lies; the
    // line above it gives up the room.
    for (const HorizontalRule &rule : horizontalRules(page)) {
        const long top = std::lround(rule.y) - RuleHeight - rulePenWidth(rule.penWidth);
        paragraphs.push_back(FlowParagraph{rule.column, top, 0, 0, {}, rule});
    }
    // Rules after the lines that begin at their height: a rule on a baseline follows its line.
    std::stable_sort(paragraphs.begin(), paragraphs.end(), [](const FlowParagraph &a, const FlowParagraph &b) {
        const double ay = a.rule ? a.rule->y : static_cast<double>(a.top);
        const double by = b.rule ? b.rule->y : static_cast<double>(b.top);
        return a.column != b.column ? a.column < b.column : ay < by;
    });

    // A rule just above the next line moves up so that its paragraph ends where that line begins.
    for (std::size_t i = paragraphs.size(); i-- > 1;) {
        FlowParagraph &rule = paragraphs[i - 1];
        const FlowParagraph &next = paragraphs[i];
        if (!rule.rule || next.column != rule.column) continue;
        rule.top = std::min(rule.top, next.top - RuleHeight - rulePenWidth(rule.rule->penWidth));
    }

    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        FlowParagraph &paragraph = paragraphs[i];
        const bool last = i + 1 == paragraphs.size() || paragraphs[i + 1].column != paragraph.column;
        if (paragraph.rule) {
            paragraph.height = RuleHeight;
            if (!last)
                paragraph.spaceAfter = std::max(0L, paragraphs[i + 1].top - paragraph.top - RuleHeight -
                                                        rulePenWidth(paragraph.rule->penWidth));
            continue;
        }
        // Down to where the next paragraph begins; the room a rule takes comes off the line above.
        const long height = last ? naturalHeight(paragraph.runs) : paragraphs[i + 1].top - paragraph.top;
        paragraph.height = std::max(1L, height);
    }
    return paragraphs;
}

} // namespace qm::surface

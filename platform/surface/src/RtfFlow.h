#pragma once
// The paragraphs of a page as the RTF export flows them: every line of runs and every horizontal
// rule (a paragraph one point high whose bottom border is the line, ending where the line lies),
// with the exact height the word processor is to give it. The heights are the distances between the page's own lines,
// so the paragraphs of a column add up to what the page laid out there and the word processor's columns and pages end
// where ours do, without a hard break at each of them.

#include <qm/surface/PageModel.h>

#include "PageExtras.h"

#include <optional>
#include <vector>

namespace qm::surface {

struct FlowParagraph {
    int column = 0;      // on its page, from 0
    long top = 0;        // twips from the top of the page
    long height = 0;     // the exact line height, at least 1; a rule's border comes below it
    long spaceAfter = 0; // below a rule's border, down to the next paragraph
    // The line's runs, left to right; empty for a rule.
    std::vector<TextRun> runs;
    std::optional<HorizontalRule> rule;
};

// The height of a rule's paragraph, the border below it not counted.
constexpr long RuleHeight = 20;

// The paragraphs of `page`, column by column, top to bottom. Runs whose lines begin at the same
// height (the cells of a table row in different fonts) are one paragraph. The last paragraph of
// a column takes the height of its tallest font.
std::vector<FlowParagraph> flowParagraphs(const Page &page);

// The width (twips) that the word processor gives the border of a rule drawn with `penWidth`:
// 1 to 75 twips.
long rulePenWidth(double penWidth);

} // namespace qm::surface

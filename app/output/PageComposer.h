#pragma once
// The page composer: how the documentation engine writes onto ActivePrinter. Paragraphs move to
// the next column or page when twice their height no longer fits; code lines, written token by
// token with DrawText, wrap inside the column, and while a code line is being written
// (ContinuationMarks) every wrapped line begins with a continuation mark and the line's
// hanging indent. The engine's clsPrint is a PageComposer.
//
// While the run is cancelled (CancelRequested) nothing is written. Failures inside are cleared
// silently: the engine goes on with the next text.

#include <cstdint>
#include <string>

namespace qm::surface {
class Surface;
}

namespace qm::output {

// Moves writing on `surface` to its next column, or to a new page after the last column or when
// `forcePage` is set; does nothing when nothing has been written on the page yet.
void NewPageOrColumn(surface::Surface &surface, bool forcePage);

class PageComposer {
public:
    // True only while a code line is being written: wrapped lines then get a continuation mark.
    bool ContinuationMarks = false;
    // Twips that continuation lines of the current code line are indented by.
    double HangingIndent = 0;

    // NewPageOrColumn on ActivePrinter; 0 allows a column break.
    void NewPageOrColumn(std::int16_t forcePage);
    // Writes `text` as one paragraph, first moving on when it would not fit.
    void PrintParagraph(const std::string &text);
    // A heading of level 1 or 2 in its text style; what follows is indented by 180 per level.
    // `outline` is its place in the document's structure (1 a chapter, 2 a section in it, 3 a
    // part of a section), kept on its runs for the exports; 0 takes `level`.
    void PrintHeading(std::int16_t level, const std::string &text, int outline = 0);
    // Writes one token on the current line, wrapping first when it does not fit, and splitting
    // a token wider than the whole line by counts of "W" widths.
    void DrawText(const std::string &text);

    // The continuation mark: the right-pointing double angle quotation mark, drawn in this font.
    static constexpr char16_t ContinuationMark = u'\u00BB';
    static constexpr const char *ContinuationMarkFont = "Times New Roman";
    static constexpr double ContinuationMarkSize = 8;

private:
    void startContinuationLine(surface::Surface &surface) const;
};

} // namespace qm::output

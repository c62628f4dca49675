#pragma once
// Reads the RTF that word processors (LibreOffice Writer, WordPad, Word) save, as far as a cover
// sheet needs it: paragraphs with their alignment and spacing, made of runs of text in one font,
// size, style and colour, with tabs, line breaks and page breaks between them. Everything else a
// document carries (style sheets, document information, pictures, field instructions, headers,
// lists tables, revision and theme data) is skipped, and unknown control words are ignored.
//
// The reader never fails: malformed text (unbalanced braces, truncated escapes, absurd numbers)
// gives whatever text could be read. It takes time and memory linear in the input, and groups
// nested deeper than RtfMaxGroupDepth are dropped with everything inside them.

#include <qm/surface/PageModel.h>

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace qm::surface {

constexpr int RtfMaxGroupDepth = 256;
constexpr double RtfMinPointSize = 1;
constexpr double RtfMaxPointSize = 1638;

enum class RtfItemKind { Text, Tab, LineBreak, PageBreak };

// One piece of a paragraph. Only Text items carry text; every item carries the character format
// in force where it stands (a tab's font decides nothing but is kept for completeness).
struct RtfItem {
    RtfItemKind kind = RtfItemKind::Text;
    QString text;
    TextFont font;
    Rgb color = 0;
};

struct RtfParagraph {
    std::vector<RtfItem> items;   // consecutive text in the same format is one item
    int alignment = 0;            // a TextAlign value; justified and distributed text is left aligned
    double spaceBefore = 0;       // twips (\sb)
    double spaceAfter = 0;        // twips (\sa)
    double lineSpacing = 100;     // percent of single spacing (\sl with \slmult1)
    bool pageBreakBefore = false; // \pagebb
    TextFont markFont;            // format of the paragraph mark: the height of an empty paragraph
};

struct RtfDocument {
    std::vector<RtfParagraph> paragraphs;
    double defaultTab = 720; // twips between default tab stops (\deftab)
};

// What the document does not say: the family of text in no known font and the colour of text
// in the automatic colour. Sizes default to 12 points, as RTF defines.
struct RtfDefaults {
    QString fontFamily = TextFont{}.family;
    Rgb color = 0;
};

// Whether `text` is RTF: it starts, after any white space or byte order mark, with "{\rtf".
bool looksLikeRtf(QStringView text);

RtfDocument readRtf(QStringView rtf, const RtfDefaults &defaults = {});

} // namespace qm::surface

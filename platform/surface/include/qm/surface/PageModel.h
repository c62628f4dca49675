#pragma once
// The page model that the rendering surface records: every page is a list of positioned drawing
// operations in twips (1440 per inch). The screen, the printer, PDF and the text exports all read
// this one model, so what the preview shows is what every output gets; zoom is only a scale of the
// view. Positions are doubles because they come from measured text widths; rounding them would
// make wrapped lines drift from what was measured.

#include <QImage>
#include <QString>

#include <cstdint>
#include <variant>
#include <vector>

namespace qm::surface {

// Red + 256 × green + 65536 × blue, as the option model stores colours.
using Rgb = std::uint32_t;

constexpr double TwipsPerPoint = 20.0;
constexpr double TwipsPerInch = 1440.0;

struct TextFont {
    QString family = QStringLiteral("Times New Roman");
    double pointSize = 10.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;

    bool operator==(const TextFont &) const = default;
};

// How the line a run begins continues the text of the line above: not at all (a new paragraph),
// after a space that the wrap consumed, or directly (a token moved on by the composer).
enum class LineJoin : std::uint8_t { None, Space, Direct };

// One run of text in one font. `top` is the top of the line the run sits on, `baseline` where its
// glyphs stand; `width` is the measured advance, kept so that exports and searches need not
// measure again. `joinsPrevious` is set on the first run of a line that a wrap began, so that
// exports which flow text can put the paragraph together again.
struct TextRun {
    double x = 0;
    double top = 0;
    double baseline = 0;
    double width = 0;
    QString text;
    TextFont font;
    Rgb color = 0;
    LineJoin joinsPrevious = LineJoin::None;
    // The key of the target this run jumps to when a reader follows it; empty for plain text.
    QString link = {};
    // The run a reader lands on: its targets are the page's `targets` from `firstTarget` on,
    // `targetCount` of them (a section and its first type can begin at the same run).
    std::int32_t firstTarget = -1;
    std::uint8_t targetCount = 0;
    std::uint8_t outlineLevel = 0;
};

// Where a heading, a type, a member or a finding aid begins: the place links lead to and that
// the outline, the HTML ids and the search take their entries from. `key` is stable across runs
// over the same libraries (component/section/type/member) and unique in a document. `level`
// ranks it: 1 a component or the contents, 2 a section of a component, 3 a type, 0 a member,
// which has no entry of its own in the outline.
struct NavTarget {
    QString key;
    QString title;
    int level = 0;
    double x = 0;
    double top = 0;
};

// The mark that begins a code line its composer wrapped ("»", drawn after ContinueParagraph):
// layout, not text, so outputs that can keep it out of copied or exported text do.
constexpr char16_t ContinuationMark = u'\u00BB';
inline bool isContinuationMark(const TextRun &run) {
    return run.joinsPrevious != LineJoin::None && run.text.size() == 1 && run.text.front() == QChar(ContinuationMark);
}

struct LineOp {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    double penWidth = 1; // twips
    Rgb color = 0;
};

using DrawOp = std::variant<TextRun, LineOp>;

struct PageGeometry {
    double width = 12240; // US Letter
    double height = 15840;
    double marginLeft = 1440;
    double marginTop = 1440;
    double marginRight = 1440;
    double marginBottom = 1440;
    int columns = 1;
    double columnSpacing = 360;
};

// A header or footer as laid out on one page: the raw text joined by "|" and the runs of its
// non-blank sections (left-justified, centred, right-justified).
struct PageBand {
    QString text;
    std::vector<TextRun> runs;
};

// A picture stretched into a rectangle (the surface's Rect when `Picture` was set). Kept apart
// from `ops` and painted before them: a watermark lies beneath the text.
struct PictureOp {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    QImage image;
};

struct Page {
    PageGeometry geometry;
    std::vector<DrawOp> ops;
    PageBand header;
    PageBand footer;
    std::vector<PictureOp> pictures;
    // Lines that a paragraph left without text, as runs of no text at their place: nothing draws
    // them, but the exports that flow text keep them as blank lines.
    std::vector<TextRun> blankLines;
    int border = 0;                  // `PageBorder` kind 0-7 current when the page was dressed
    std::vector<LineOp> borderLines; // the lines that kind draws, laid out for this page
    double outputScale = 100;        // `ScaleOutput` in percent; printing shrinks or enlarges by it
    std::vector<NavTarget> targets;  // in the order they were written
};

} // namespace qm::surface

#pragma once
// What the flowing text exports (RTF, HTML) carry of a page besides its text: the horizontal rules
// among the drawing operations, the page border and the pictures. Both writers read pages through
// these so that they agree on what is kept and what is dropped.

#include <qm/surface/PageModel.h>

#include <QByteArray>
#include <QImage>

#include <unordered_map>
#include <vector>

namespace qm::surface {

// The column (from 0) a position across the page belongs to. Half the gap before a column counts
// to it, so that a continuation mark hanging left of its column stays with its line.
int columnAt(const PageGeometry &g, double x);
// The left edge of a column's text area (from 0), and the width of every column.
double columnLeftEdge(const PageGeometry &g, int column);
double columnWidth(const PageGeometry &g);

// A horizontal line of `page.ops`: a rule between sections or a table's row edge.
struct HorizontalRule {
    int column = 0; // the column it is drawn in
    double y = 0;
    double left = 0;
    double right = 0;
    double penWidth = 1; // twips
    Rgb color = 0;
};

// The horizontal lines of the page, column by column and top to bottom in each (stable for equal
// heights), as textLines orders the text. Lines that are not
// horizontal — a table's column edges, a diagonal — have no place in flowing text and are left
// out, as are lines of no length.
std::vector<HorizontalRule> horizontalRules(const Page &page);

// The sides of the page border that a `PageBorder` kind draws around the text area, and whether
// it draws lines between the columns (kinds 5-7).
struct BorderSides {
    bool top = false;
    bool bottom = false;
    bool left = false;
    bool right = false;
    bool betweenColumns = false;
    bool any() const { return top || bottom || left || right; }
    bool operator==(const BorderSides &) const = default;
};
BorderSides borderSides(int kind);

// The pen the page border is drawn with: that of its first laid-out line, else one twip of black.
struct BorderPen {
    double width = 1; // twips
    Rgb color = 0;
    bool operator==(const BorderPen &) const = default;
};
BorderPen borderPen(const Page &page);

// The distance (twips) between the border and the text area, as the surface lays it out.
double borderGap();

// PNG bytes of each image, encoded once per write: a watermark repeats on every page, and the
// same QImage (shared data, one cache key) is then encoded only the first time. Empty for a null
// image or one that cannot be encoded.
class PngCache {
public:
    const QByteArray &png(const QImage &image);

private:
    std::unordered_map<qint64, QByteArray> encoded_;
};

} // namespace qm::surface

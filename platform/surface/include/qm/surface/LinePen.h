#pragma once
// The pen of a surface and the lines drawn with it: DrawLine, and the table grids and page
// borders, which take their width and colour from here.
//
// Naming: the PascalCase operations are the program's drawing-surface operations, spelled as the
// windows and the engine call them.

#include <qm/surface/DocumentPages.h>
#include <qm/surface/PageModel.h>

namespace qm::surface {

class LinePen {
public:
    explicit LinePen(DocumentPages &document) : document_(document) {}
    LinePen(const LinePen &) = delete;
    LinePen &operator=(const LinePen &) = delete;

    void DrawLine(double x1, double y1, double x2, double y2);
    Rgb PenColor() const { return penColor_; }
    void setPenColor(Rgb color) { penColor_ = color; }
    double PenWidth() const { return penWidth_; }
    void setPenWidth(double twips) { penWidth_ = twips; }

private:
    DocumentPages &document_;
    Rgb penColor_ = 0;
    double penWidth_ = 1;
};

} // namespace qm::surface

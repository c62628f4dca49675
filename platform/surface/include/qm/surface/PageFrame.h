#pragma once
// The page geometry a surface lays out on: sheet size, margins and columns, and the output scale
// recorded on each page. Changes apply to the page being written at once; the writing position
// stays where it is and the next line starts from the new geometry.
//
// Naming: the PascalCase operations are the program's drawing-surface operations, spelled as the
// windows and the engine call them; the camelCase ones are this code's own, in Qt's convention.

#include <qm/surface/DocumentPages.h>
#include <qm/surface/PageModel.h>

namespace qm::surface {

class PageFrame {
public:
    explicit PageFrame(DocumentPages &document) : document_(document) {}
    PageFrame(const PageFrame &) = delete;
    PageFrame &operator=(const PageFrame &) = delete;

    const PageGeometry &geometry() const { return geometry_; }
    double MarginLeft() const { return geometry_.marginLeft; }
    void setMarginLeft(double twips);
    double MarginTop() const { return geometry_.marginTop; }
    void setMarginTop(double twips);
    double MarginRight() const { return geometry_.marginRight; }
    void setMarginRight(double twips);
    double MarginBottom() const { return geometry_.marginBottom; }
    void setMarginBottom(double twips);
    double PageWidth() const { return geometry_.width; }
    void setPageWidth(double twips);
    double PageHeight() const { return geometry_.height; }
    void setPageHeight(double twips);
    int Columns() const { return geometry_.columns; }
    void setColumns(int columns); // below 1 counts as 1
    double ColumnSpacing() const { return geometry_.columnSpacing; }
    void setColumnSpacing(double twips);

    // Output scale in percent, recorded on each page; printing scales the page by it.
    double ScaleOutput() const { return scaleOutput_; }
    void setScaleOutput(double percent);

    // The text area of column `column` (1-based) on the current geometry.
    double columnLeft(int column) const;
    double columnRight(int column) const;
    // The width of each text column were the page laid out in `columns` columns (below 1 counts
    // as 1), for a caller choosing how many columns its content fits in.
    double columnWidth(int columns) const;
    double textBottom() const { return geometry_.height - geometry_.marginBottom; }

    // A new page on the current geometry and scale, with nothing on it.
    Page blankPage() const;

private:
    void applyGeometry();

    DocumentPages &document_;
    PageGeometry geometry_;
    double scaleOutput_ = 100;
};

} // namespace qm::surface

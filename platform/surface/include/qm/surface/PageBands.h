#pragma once
// The dressing of a surface's pages: the header and footer bands and the page border. Each page
// is dressed when it begins and again when it ends, so that it keeps the texts current then; a
// change here re-dresses the page being written at once.
//
// Naming: the PascalCase operations are the program's drawing-surface operations, spelled as the
// windows and the engine call them; the camelCase ones are this code's own, in Qt's convention.

#include <qm/surface/DocumentPages.h>
#include <qm/surface/LinePen.h>
#include <qm/surface/PageModel.h>

#include <QString>

namespace qm::surface {

class PageBands {
public:
    // The border takes its width and colour from `pen` as it stands when a page is dressed.
    PageBands(DocumentPages &document, const LinePen &pen) : document_(document), pen_(pen) {}
    PageBands(const PageBands &) = delete;
    PageBands &operator=(const PageBands &) = delete;

    // Header and footer: left, centre and right sections joined by "|", drawn centred in the top
    // and bottom margins of every page.
    QString HeaderText() const { return headerText_; }
    void setHeaderText(const QString &text);
    QString FooterText() const { return footerText_; }
    void setFooterText(const QString &text);
    const TextFont &HeaderFooterFont() const { return headerFont_; }
    void setHeaderFooterFont(const TextFont &font) { headerFont_ = font; }
    QString HeaderFooterFontName() const { return headerFont_.family; }
    void setHeaderFooterFontName(const QString &name) { headerFont_.family = name; }
    double HeaderFooterFontSize() const { return headerFont_.pointSize; }
    void setHeaderFooterFontSize(double points) { headerFont_.pointSize = points; }
    bool HeaderFooterFontBold() const { return headerFont_.bold; }
    void setHeaderFooterFontBold(bool on) { headerFont_.bold = on; }
    bool HeaderFooterFontItalic() const { return headerFont_.italic; }
    void setHeaderFooterFontItalic(bool on) { headerFont_.italic = on; }
    bool HeaderFooterFontUnderline() const { return headerFont_.underline; }
    void setHeaderFooterFontUnderline(bool on) { headerFont_.underline = on; }
    Rgb HeaderFooterColor() const { return headerColor_; }
    void setHeaderFooterColor(Rgb color) { headerColor_ = color; }

    // Page border kinds: 0 none, 1 bottom, 2 top, 3 top and bottom, 4 box, 5 lines between the
    // columns, 6 columns, top and bottom, 7 box and columns. The lines lie BorderGap outside the
    // text area (between columns: in the middle of the gap), drawn with PenWidth and PenColor.
    static constexpr double BorderGap = 72;
    int PageBorder() const { return pageBorder_; }
    void setPageBorder(int kind);

    // Lays the bands and border out on `page` for its own geometry.
    void dressPage(Page &page) const;

private:
    DocumentPages &document_;
    const LinePen &pen_;
    QString headerText_;
    QString footerText_;
    TextFont headerFont_;
    Rgb headerColor_ = 0;
    int pageBorder_ = 0;
};

} // namespace qm::surface

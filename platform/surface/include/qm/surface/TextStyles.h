#pragma once
// Named text styles: snapshots of a surface's text properties (`Styles` Add), put back by
// `Styles` Apply.
//
// Naming: the PascalCase operations are the program's drawing-surface operations, spelled as the
// windows and the engine call them; the camelCase ones are this code's own, in Qt's convention.

#include <qm/surface/PageModel.h>

#include <QString>

#include <map>

namespace qm::surface {

// How ParagraphText places each line between the line start and the column's right edge.
enum TextAlign : int { AlignLeft = 0, AlignRight = 1, AlignCenter = 2 };

// A named snapshot of the text properties (`Styles` Add), put back by `Styles` Apply.
struct TextStyle {
    TextFont font;
    Rgb color = 0;
    double indentLeft = 0;
    double spaceAfter = 0;
    double lineSpacing = 100;
    int alignment = 0; // TextAlign value
};

class LayoutCursor;

// The `Styles` collection of a surface.
class TextStyles {
public:
    // Snapshots are taken from, and put back on, the text properties of `cursor`.
    explicit TextStyles(LayoutCursor &cursor) : cursor_(cursor) {}
    void Clear() { styles_.clear(); }
    // Snapshots the surface's current properties under `name`, replacing an earlier one. The
    // second argument is accepted for the callers that pass it and selects nothing.
    void Add(const QString &name, int selector = 1);
    // Puts the named snapshot back; false, changing nothing, when no style has that name.
    bool Apply(const QString &name);
    int Count() const { return static_cast<int>(styles_.size()); }
    const TextStyle *find(const QString &name) const;

private:
    LayoutCursor &cursor_;
    std::map<QString, TextStyle> styles_;
};

} // namespace qm::surface

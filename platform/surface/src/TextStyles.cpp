/*
 * Saves the cursor's current style under a name and later applies it back to the same cursor.
 */
#include <qm/surface/TextStyles.h>

#include <qm/surface/LayoutCursor.h>

namespace qm::surface {

// Adding an existing name replaces its style; the selector has no effect.
void TextStyles::Add(const QString &name, int /*selector*/) { styles_[name] = cursor_.currentStyle(); }

bool TextStyles::Apply(const QString &name) {
    const TextStyle *style = find(name);
    // An unknown name leaves the cursor untouched.
    if (!style) return false;
    cursor_.applyStyle(*style);
    return true;
}

const TextStyle *TextStyles::find(const QString &name) const {
    const auto found = styles_.find(name);
    return found == styles_.end() ? nullptr : &found->second;
}

} // namespace qm::surface

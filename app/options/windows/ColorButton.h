#pragma once
// A colour picker: a button showing the colour as a swatch that opens the colour chooser.
// colorChanged() reports only what the user picked, never a colour set from code, so that
// showing a font's colour is not taken for a change.

#include <QToolButton>

#include <cstdint>

namespace qm::options::windows {

// Colours as the options keep them: red + 256 × green + 65536 × blue.
QColor colorFromRgb(std::int32_t rgb);
std::int32_t rgbFromColor(const QColor &color);

class ColorButton : public QToolButton {
    Q_OBJECT

public:
    explicit ColorButton(QWidget *parent = nullptr);

    std::int32_t color() const { return color_; }
    void setColor(std::int32_t rgb);
    // What a choice in the colour chooser does; a colour equal to the one shown changes nothing.
    void pick(std::int32_t rgb);

signals:
    void colorChanged();

private:
    void choose();
    void showSwatch();

    std::int32_t color_ = 0;
};

} // namespace qm::options::windows

#include "qm/linklabel/OleColor.h"

#include <array>

namespace qm::linklabel {

namespace {

struct SystemRole {
    quint32 index; // the automation system colour number (COLOR_WINDOW is 5, ...)
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

constexpr std::array<SystemRole, 14> systemRoles{{
    {4, QPalette::Active, QPalette::Window},     // menu
    {5, QPalette::Active, QPalette::Base},       // window (the inside of edit boxes)
    {7, QPalette::Active, QPalette::WindowText}, // menu text
    {8, QPalette::Active, QPalette::Text},       // window text
    {13, QPalette::Active, QPalette::Highlight},
    {14, QPalette::Active, QPalette::HighlightedText},
    {15, QPalette::Active, QPalette::Window},      // button face
    {16, QPalette::Active, QPalette::Dark},        // button shadow
    {17, QPalette::Disabled, QPalette::Text},      // grey text
    {18, QPalette::Active, QPalette::WindowText},  // button text
    {20, QPalette::Active, QPalette::Light},       // button highlight
    {21, QPalette::Active, QPalette::Shadow},      // dark 3-D shadow
    {23, QPalette::Active, QPalette::ToolTipText}, // tool tip text
    {24, QPalette::Active, QPalette::ToolTipBase}, // tool tip background
}};

} // namespace

QColor toQColor(OleColor color, const QPalette &palette) {
    if (!olecolor::isSystem(color))
        return QColor(static_cast<int>(color & 0xFFU), static_cast<int>((color >> 8) & 0xFFU),
                      static_cast<int>((color >> 16) & 0xFFU));
    const quint32 index = color & ~olecolor::SystemFlag;
    for (const SystemRole &entry : systemRoles)
        if (entry.index == index) return palette.color(entry.group, entry.role);
    return palette.color(QPalette::Active, QPalette::WindowText);
}

OleColor fromQColor(const QColor &color) {
    const QColor rgb = color.toRgb();
    return static_cast<OleColor>(rgb.red()) | static_cast<OleColor>(rgb.green()) << 8 |
           static_cast<OleColor>(rgb.blue()) << 16;
}

} // namespace qm::linklabel

/*
 * Converts the primary screen's pixel geometry to twips, 1440 to the inch, using each axis's own
 * logical resolution.
 */
#include "options/ScreenTwips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace qm::options {

ScreenSize PrimaryScreenTwips() {
    if (!QGuiApplication::instance()) return {};
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    const QRect geometry = screen->geometry();
    const auto twips = [](int pixels, qreal dotsPerInch) {
        if (dotsPerInch <= 0) return std::int32_t{0};
        // At 96 dots per inch a pixel is 15 twips, so 1920 pixels give 28800.
        return static_cast<std::int32_t>(std::nearbyint(pixels * 1440.0 / dotsPerInch));
    };
    return {twips(geometry.width(), screen->logicalDotsPerInchX()),
            twips(geometry.height(), screen->logicalDotsPerInchY())};
}

} // namespace qm::options

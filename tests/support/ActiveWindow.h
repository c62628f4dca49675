#pragma once
// Makes a shown window the application's active one, as a window manager would: offscreen
// nothing else activates a window, and focus and keys need it.

#include <QTest>
#include <QWidget>

namespace qm::testing {

// False when the window did not become active within QTest's usual wait.
[[nodiscard]] inline bool activate(QWidget &window) {
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

} // namespace qm::testing

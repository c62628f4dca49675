#pragma once
// The primary screen's size in twips, from which the main window's default placement is taken.

#include <cstdint>

namespace qm::options {

struct ScreenSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// 0 by 0 while the program has no screen (no QGuiApplication, or one without screens).
ScreenSize PrimaryScreenTwips();

} // namespace qm::options

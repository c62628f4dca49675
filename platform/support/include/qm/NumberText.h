#pragma once
// A number's ordinary text form, as the settings store writes it and stage texts show it: %g
// follows the C library's LC_NUMERIC, which a Qt program sets from the user's locale, so a
// decimal separator is written as the user reads it; 15 digits keep what a double holds without
// inventing digits.

#include <cstdio>
#include <string>

namespace qm {

inline std::string numberText(double number) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", number);
    return text;
}

} // namespace qm

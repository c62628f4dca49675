#pragma once
// Case folding for names: type library names compare without regard to case, and the systems
// that write them fold only ASCII letters.

#include <string>

namespace qm {

inline std::string lowerAscii(std::string text) {
    for (char &c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace qm

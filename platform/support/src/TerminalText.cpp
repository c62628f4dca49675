/*
 * Makes text printable on a terminal, copying it byte by byte and writing control characters as
 * visible escapes, except line feed and tab.
 */
#include "qm/TerminalText.h"

#include <cstdio>

namespace qm {

namespace {

void appendEscape(std::string &out, unsigned code, const char *format) {
    char escape[8];
    std::snprintf(escape, sizeof escape, format, code);
    out += escape;
}

} // namespace

std::string terminalSafe(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue; // the LF follows
        // A CR with no LF after it lands here and comes out as \x0d.
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) {
            appendEscape(out, c, "\\x%02x");
            continue;
        }
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // U+0080 to U+009F: the C1 controls, which some terminals obey too (U+009B is CSI).
            appendEscape(out, static_cast<unsigned char>(text[++i]), "\\u%04x");
            continue;
        }
        // Other multibyte characters, such as C2 A9, pass through one byte per turn.
        out += static_cast<char>(c);
    }
    return out;
}

} // namespace qm

#pragma once
// Text bound for a terminal, made harmless: a name read from a library (or any outside input)
// may hold control characters that a terminal would obey (ESC sequences that colour the screen,
// set the window title or move the cursor, a carriage return that hides the line). Each becomes
// a visible escape such as "\x1b"; line feeds and tabs stay, as does a CR LF pair, which becomes
// a line feed.

#include <string>
#include <string_view>

namespace qm {

std::string terminalSafe(std::string_view text);

} // namespace qm

#pragma once
// Room for a text of many megabytes that is composed in memory before it is written out.
#include <cstddef>
#include <string>

namespace qm::cli {

// Makes room for `size` characters in `text` at once, so that growing it never copies it, and
// asks the kernel to back the room with large pages: a 12 MB dump then takes a few dozen page
// faults instead of three thousand. Room that is never written costs nothing.
void reserveLargeText(std::string &text, std::size_t size);

} // namespace qm::cli

#pragma once
// File helpers shared by the windows and the document run (module basCommonRoutines).

#include <cstddef>
#include <string>

namespace qm {

// True when the file can be opened for reading (it is opened and closed again); a folder, a
// missing file and an unreadable one are not. Never reports.
bool FileExists(const std::string &path);

// Replaces every "%NAME%" by the value of the environment variable NAME (an undefined one by
// ""), round after round, so that a value that itself names variables is expanded too. "%%" is
// left as it is, so that a literal percent sign survives, and so is a "%" that opens no name:
// a name lies between two "%" of one line and holds no blank, so "100% sure" and a percentage
// at the end of a line keep their text. Values that name each other in a cycle
// stop the expansion with a report, after MaxEnvironmentRounds rounds or once the text has grown
// past MaxExpandedLength; the text keeps what was expanded by then.
void ReplaceEnvironmentVariables(std::string &text);
inline constexpr int MaxEnvironmentRounds = 1000;
inline constexpr std::size_t MaxExpandedLength = 16u << 20;

} // namespace qm

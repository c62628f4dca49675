#pragma once
// The application's title and version, program-wide: message box captions and error reports
// name the program by them. Start-up may set them; until then they hold the program's own.

#include <string>

namespace qm {

const std::string &AppTitle();
// Major and minor version joined by ".".
std::string AppVersion();

void SetAppTitle(std::string title);
void SetAppVersion(std::string version);

} // namespace qm

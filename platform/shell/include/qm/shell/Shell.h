#pragma once
// The desktop's "open" for files and addresses (web pages, "mailto:" messages, documents): the
// desktop's handler is started with the address as one argument, never through a shell command
// line, so no character of the address is ever interpreted.
//
// A shared library, so that a handler installed by a test also catches what a component
// library loaded into the process opens.

#include <filesystem>
#include <functional>
#include <string>

namespace qm::shell {

// Starts `xdg-open address` (in `workingFolder` when given) and returns without waiting for it.
// False when the handler could not be started; what the handler then does is not reported, as
// the desktop reports it itself.
bool openWithDesktop(const std::string &address, const std::filesystem::path &workingFolder = {});

// While set, openWithDesktop hands the address to `handler` instead of starting anything and
// returns its answer. Returns the previous handler (empty: the desktop).
using OpenHandler = std::function<bool(const std::string &address)>;
OpenHandler setOpenHandler(OpenHandler handler);

} // namespace qm::shell

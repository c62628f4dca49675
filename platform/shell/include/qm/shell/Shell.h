#pragma once
// The desktop's "open" for files and addresses (web pages, "mailto:" messages, documents): the
// desktop's handler is started with the address as one argument, never through a shell command
// line, so no character of the address is ever interpreted.
//
// A shared library, so that a handler installed by a test also catches what a component
// library loaded into the process opens.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace qm::shell {

// How long openWithDesktop waits for the handler's answer. `xdg-open` answers at once when it
// finds no method ("no method available") or when a desktop's own opener has passed the address
// on; without a desktop environment it runs the application itself and answers only when that
// ends, so a handler still running after this long counts as opened.
inline constexpr std::chrono::milliseconds OpenAnswerWait{3000};

// Starts `xdg-open address` (in `workingFolder` when given) and waits for its exit status, at
// most OpenAnswerWait. True when it exited with status 0 or is still running then; false when it
// could not be started, failed or exited non-zero, which callers treat as "no handler".
bool openWithDesktop(const std::string &address, const std::filesystem::path &workingFolder = {});

// While set, openWithDesktop hands the address to `handler` instead of starting anything and
// returns its answer. Returns the previous handler (empty: the desktop).
using OpenHandler = std::function<bool(const std::string &address)>;
OpenHandler setOpenHandler(OpenHandler handler);

// Runs again and again while openWithDesktop waits (a windowed program repaints its windows
// there); without one the wait only sleeps. Returns the previous one.
using WhileWaiting = std::function<void()>;
WhileWaiting setWhileWaiting(WhileWaiting whileWaiting);

} // namespace qm::shell

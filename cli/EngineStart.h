#pragma once
// Where the documentation engine program lies, and starting it in this process's place.

#include <filesystem>
#include <vector>

namespace qm::cli {

// The engine's candidates, in the order they are tried, both relative to the running program's
// folder: as installed, then as the build tree lays it out. Empty when the running program
// cannot be found.
std::vector<std::filesystem::path> enginePlaces();

// Replaces this process by the engine with the same arguments (`argv` as main received it),
// so that its exit status, output and signals are the user's. Returns only when no engine can
// be started: Unreadable, after saying why.
int startEngine(char **argv);

} // namespace qm::cli

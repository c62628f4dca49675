/*
 * Finds the engine relative to the running executable and replaces this process with it by execv.
 */
#include "EngineStart.h"

#include "Calls.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#ifndef QM_ENGINE_FROM_PROGRAM
#error "QM_ENGINE_FROM_PROGRAM must give the installed engine relative to the programs' folder"
#endif
#ifndef QM_ENGINE_IN_BUILD_TREE
#error "QM_ENGINE_IN_BUILD_TREE must give the build tree's engine relative to its quillmark-doc"
#endif

namespace qm::cli {

namespace fs = std::filesystem;

std::vector<fs::path> enginePlaces() {
    std::error_code error;
    // The link names the executable itself, so neither the working directory nor argv[0] matters.
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const fs::path folder = program.parent_path();
    // Folds ".." in the text alone, so a candidate need not exist.
    return {(folder / QM_ENGINE_FROM_PROGRAM).lexically_normal(),
            (folder / QM_ENGINE_IN_BUILD_TREE).lexically_normal()};
}

int startEngine(char **argv) {
    std::error_code error;
    const fs::path self = fs::canonical("/proc/self/exe", error);
    std::string tried;
    for (const fs::path &engine : enginePlaces()) {
        // Never this program again: that would start itself for ever.
        if (!fs::is_regular_file(engine, error) || fs::equivalent(engine, self, error)) continue;
        // Returns only on failure; the loop then tries the next place, and the last failure is the
        // one reported.
        execv(engine.c_str(), argv);
        tried = engine.string() + ": " + std::strerror(errno);
    }
    // Still empty when no candidate got as far as execv.
    if (tried.empty()) tried = "it is not installed beside this program";
    return unreadable("cannot start the documentation engine (" + tried + ")");
}

} // namespace qm::cli

#include "qm/shell/Shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>
#include <utility>
#include <vector>

extern char **environ;

namespace qm::shell {
namespace {

OpenHandler &installedHandler() {
    static OpenHandler handler;
    return handler;
}

} // namespace

OpenHandler setOpenHandler(OpenHandler handler) { return std::exchange(installedHandler(), std::move(handler)); }

bool openWithDesktop(const std::string &address, const std::filesystem::path &workingFolder) {
    if (const OpenHandler &handler = installedHandler()) return handler(address);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    std::string program = "xdg-open";
    std::string argument = address;
    std::vector<char *> argv = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    const int error = posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return false;
    // The handler is not waited for; its exit is collected aside so that it leaves no zombie.
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    return true;
}

} // namespace qm::shell

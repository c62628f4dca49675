/*
 * Opens an address by spawning `xdg-open` and polling for its exit, unless an installed handler
 * takes the address first. Both hooks are process-wide state, swapped by their setters and read
 * through accessor functions. A child still running at the deadline passes to a detached thread
 * that reaps it.
 */
#include "qm/shell/Shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>
#include <utility>
#include <vector>

extern char **environ;

namespace qm::shell {
namespace {

constexpr std::chrono::milliseconds PollInterval{10};

OpenHandler &installedHandler() {
    static OpenHandler handler;
    return handler;
}

WhileWaiting &installedWhileWaiting() {
    static WhileWaiting whileWaiting;
    return whileWaiting;
}

// The handler's answer: exited with 0 or still running at the deadline.
bool answeredSuccess(pid_t child) {
    // A steady clock keeps changes to the system time from stretching or cutting the wait.
    const auto deadline = std::chrono::steady_clock::now() + OpenAnswerWait;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(child, &status, WNOHANG);
        // A handler killed by a signal has no exit status and counts as failed.
        if (done == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0) return false;
        if (std::chrono::steady_clock::now() >= deadline) break;
        // Looked up again each round and run on the calling thread, so a slow callback delays the
        // next poll.
        if (const WhileWaiting &whileWaiting = installedWhileWaiting()) whileWaiting();
        std::this_thread::sleep_for(PollInterval);
    }
    // Still running: it has the address and shows it. Its exit is collected aside so that it
    // leaves no zombie.
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    return true;
}

} // namespace

OpenHandler setOpenHandler(OpenHandler handler) { return std::exchange(installedHandler(), std::move(handler)); }

WhileWaiting setWhileWaiting(WhileWaiting whileWaiting) {
    return std::exchange(installedWhileWaiting(), std::move(whileWaiting));
}

bool openWithDesktop(const std::string &address, const std::filesystem::path &workingFolder) {
    if (const OpenHandler &handler = installedHandler()) return handler(address);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    std::string program = "xdg-open";
    // `argv` needs writable, null-terminated strings, so the address is copied; both strings must
    // outlive the spawn call.
    std::string argument = address;
    std::vector<char *> argv = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    const int error = posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return false;
    return answeredSuccess(child);
}

} // namespace qm::shell

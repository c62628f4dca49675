#pragma once
// Running the built quillmark-doc as a user would, with an argv of its own and both output
// streams captured, and the scratch files the tests make.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char **environ;

namespace qm::cli::testing {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1; // exit status, or -1 when the program did not exit normally
    std::string out, err;
};

// The binary's argv for `args`: the words, and the pointers into them that exec wants.
struct DocArgv {
    explicit DocArgv(const std::vector<std::string> &args) : words{QM_DOC_BINARY} {
        words.insert(words.end(), args.begin(), args.end());
        for (std::string &word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
    }
    DocArgv(const DocArgv &) = delete;
    DocArgv &operator=(const DocArgv &) = delete;
    std::vector<std::string> words;
    std::vector<char *> argv;
};

// Spawns the binary with an argv of its own, so that no path is ever read by a shell, and drains
// both pipes together so that a large output cannot block the child.
inline Outcome runDoc(const std::vector<std::string> &args) {
    DocArgv command(args);
    char **argv = command.argv.data();

    std::array<int, 2> outPipe{}, errPipe{};
    if (pipe2(outPipe.data(), O_CLOEXEC) != 0 || pipe2(errPipe.data(), O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    close(errPipe[1]);

    Outcome outcome;
    std::array<pollfd, 2> fds{{{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}}};
    std::array<std::string *, 2> sinks{&outcome.out, &outcome.err};
    for (int open = 2; open > 0;) {
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            std::array<char, 65536> buffer{};
            const ssize_t got = read(fds[i].fd, buffer.data(), buffer.size());
            if (got > 0) {
                sinks[i]->append(buffer.data(), static_cast<std::size_t>(got));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int wait = 0;
    if (spawned == 0 && waitpid(pid, &wait, 0) == pid && WIFEXITED(wait)) outcome.status = WEXITSTATUS(wait);
    return outcome;
}

// Starts the binary with both output streams on /dev/null and returns at once, for a test that
// interrupts it; -1 when it cannot start.
inline pid_t startDoc(const std::vector<std::string> &args) {
    DocArgv command(args);
    char **argv = command.argv.data();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

inline std::string readFile(const std::string &path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) return {};
    std::string bytes(size, '\0');
    std::ifstream(path, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(size));
    return bytes;
}

inline void writeFile(const std::string &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A folder of its own for the files the tests make, removed at the end.
class Scratch {
public:
    Scratch() {
        std::string pattern = ::testing::TempDir() + "quillmark-cli-XXXXXX";
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;
    std::string file(const std::string &name) const { return (fs::path(path_) / name).string(); }

private:
    std::string path_;
};

} // namespace qm::cli::testing

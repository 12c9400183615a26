#pragma once
// A program running in a private tmux server, so a test can type into it
// and read its screen. Each session has its own server socket; only that
// server is ever ended.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace e2e {

// Runs argv (found on PATH) and answers what it wrote to standard output,
// or nothing when it could not be started. With quiet, its output goes to
// /dev/null and nothing is read: a tmux server that the command starts
// keeps the descriptors it was given, so a pipe would never reach its end.
inline std::string runAndRead(const std::vector<std::string>& argv, int* status = nullptr,
                              bool quiet = false) {
    int out[2];
    if (::pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    } else {
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    }
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    if (spawned == 0) {
        char buf[4096];
        ssize_t n = 0;
        while (!quiet && (n = ::read(out[0], buf, sizeof buf)) > 0)
            text.append(buf, static_cast<std::size_t>(n));
        int st = 0;
        ::waitpid(pid, &st, 0);
        if (status != nullptr) *status = st;
    }
    ::close(out[0]);
    return text;
}

class TmuxSession {
  public:
    // Starts command (a shell command line) in an 80x25 session with the
    // given environment settings ("NAME=value"). tag makes the server's
    // socket name unique (a temporary directory's name will do).
    TmuxSession(const std::string& tag, const std::string& command,
                const std::vector<std::string>& environment, int columns = 80, int rows = 25)
        : socket_("ballorum-e2e-" + std::to_string(::getpid()) + "-" + tag) {
        std::vector<std::string> argv{"tmux",
                                      "-L",
                                      socket_,
                                      "-f",
                                      "/dev/null",
                                      "new-session",
                                      "-d",
                                      "-s",
                                      "t",
                                      "-x",
                                      std::to_string(columns),
                                      "-y",
                                      std::to_string(rows)};
        for (const auto& e : environment) {
            argv.push_back("-e");
            argv.push_back(e);
        }
        argv.push_back(command);
        int status = -1;
        runAndRead(argv, &status, true);
        started_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    ~TmuxSession() { runAndRead({"tmux", "-L", socket_, "kill-server"}, nullptr, true); }
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    bool started() const { return started_; }

    // The visible screen, one line per row.
    std::string screen() const {
        return runAndRead({"tmux", "-L", socket_, "capture-pane", "-p", "-t", "t"});
    }

    // Polls the screen until it shows text, for at most timeout. Answers
    // whether it did.
    bool waitFor(const std::string& text,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
        return waitUntil([&](const std::string& s) { return s.find(text) != std::string::npos; },
                         timeout);
    }
    bool waitForGone(const std::string& text,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
        return waitUntil([&](const std::string& s) { return s.find(text) == std::string::npos; },
                         timeout);
    }

    // Polls the screen until test(screen) holds, for at most timeout.
    template <class Test> bool waitUntil(Test test, std::chrono::milliseconds timeout) const {
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (test(screen())) return true;
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Polls until extract(screen) differs from what it was.
    template <class Extract>
    bool waitUntilChanged(Extract extract, const std::string& was,
                          std::chrono::milliseconds timeout) const {
        return waitUntil([&](const std::string& s) { return extract(s) != was; }, timeout);
    }

    // tmux key names ("Enter", "F1", "M-x") or literal text with literal.
    void keys(const std::vector<std::string>& names) const {
        std::vector<std::string> argv{"tmux", "-L", socket_, "send-keys", "-t", "t"};
        argv.insert(argv.end(), names.begin(), names.end());
        runAndRead(argv);
    }
    void type(const std::string& text) const {
        runAndRead({"tmux", "-L", socket_, "send-keys", "-t", "t", "-l", text});
    }

    // Gives the window another size, as a terminal that follows a resize
    // request would.
    void resize(int columns, int rows) const {
        runAndRead({"tmux", "-L", socket_, "resize-window", "-t", "t", "-x",
                    std::to_string(columns), "-y", std::to_string(rows)});
    }

    // The process id of the pane's program.
    std::string panePid() const {
        std::string pid =
            runAndRead({"tmux", "-L", socket_, "display-message", "-p", "-t", "t", "#{pane_pid}"});
        while (!pid.empty() && (pid.back() == '\n' || pid.back() == '\r'))
            pid.pop_back();
        return pid;
    }

  private:
    std::string socket_;
    bool started_ = false;
};

} // namespace e2e

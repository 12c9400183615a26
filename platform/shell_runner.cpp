#include "platform/shell_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

namespace platform {

namespace {

// While the command processor runs it owns the terminal: Ctrl-C and Ctrl-Backslash
// are meant for it, not for us; and a SIGCHLD handler elsewhere in the
// program must not reap the child before we do. Restored on every path.
class SignalsHeldForChild {
  public:
    SignalsHeldForChild() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &savedInt_);
        sigaction(SIGQUIT, &ignore, &savedQuit_);
        sigset_t childSignal;
        sigemptyset(&childSignal);
        sigaddset(&childSignal, SIGCHLD);
        pthread_sigmask(SIG_BLOCK, &childSignal, &savedMask_);
    }
    ~SignalsHeldForChild() {
        sigaction(SIGINT, &savedInt_, nullptr);
        sigaction(SIGQUIT, &savedQuit_, nullptr);
        pthread_sigmask(SIG_SETMASK, &savedMask_, nullptr);
    }
    SignalsHeldForChild(const SignalsHeldForChild&) = delete;
    SignalsHeldForChild& operator=(const SignalsHeldForChild&) = delete;

  private:
    struct sigaction savedInt_ {};
    struct sigaction savedQuit_ {};
    sigset_t savedMask_{};
};

// In the child, between fork and exec: async-signal-safe calls only. The
// command processor starts as if from a fresh terminal: every signal at its
// default and none blocked (ignored signals would survive the exec).
[[noreturn]] void becomeCommandProcessor(const char* path, int reportFd) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (signal != SIGKILL && signal != SIGSTOP) sigaction(signal, &fallback, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);

    char* const argv[] = {const_cast<char*>(path), nullptr};
    execv(path, argv);
    // Tell the parent why; the pipe closes by itself when exec succeeds.
    const int error = errno;
    ssize_t ignored = write(reportFd, &error, sizeof error);
    (void)ignored;
    _exit(127);
}

// A pipe whose ends no exec'd program inherits, or the child's write end
// would keep the report open.
bool closeOnExecPipe(int ends[2]) {
#if defined(__linux__) || defined(__FreeBSD__) || defined(__NetBSD__) || defined(__OpenBSD__)
    return pipe2(ends, O_CLOEXEC) == 0;
#else
    if (pipe(ends) != 0) return false;
    fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    fcntl(ends[1], F_SETFD, FD_CLOEXEC);
    return true;
#endif
}

// The child's report: true when exec succeeded (the pipe closed unwritten).
bool execSucceeded(int reportFd) {
    int error = 0;
    ssize_t got;
    do {
        got = read(reportFd, &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    return got == 0;
}

// Answers true when the child ran to its end, false when it cannot be waited
// for (it is not ours to wait on any more).
bool awaitChild(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

} // namespace

std::string commandProcessor(const Environment& env) {
    for (const char* name : {"COMSPEC", "SHELL"}) {
        auto value = env.get(name);
        if (value && !value->empty()) return *value;
    }
    return "/bin/sh";
}

bool runCommandProcessor(const Environment& env) {
    const std::string path = commandProcessor(env);
    // Text written just before (the hint to type exit) must reach the
    // terminal before the command processor's prompt.
    std::fflush(nullptr);

    int report[2];
    if (!closeOnExecPipe(report)) return false;

    SignalsHeldForChild held;
    const pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0) {
        close(report[0]);
        becomeCommandProcessor(path.c_str(), report[1]);
    }
    close(report[1]);
    const bool started = execSucceeded(report[0]);
    close(report[0]);
    const bool ended = awaitChild(child);
    return started && ended;
}

} // namespace platform

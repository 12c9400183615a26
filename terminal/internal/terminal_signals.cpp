#include "terminal/internal/terminal_signals.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// What the signal handlers need, set up before they are installed and
// cleared after they are removed.
struct SignalHook {
    volatile std::sig_atomic_t resized = 0;
    volatile std::sig_atomic_t continued = 0;
    volatile std::sig_atomic_t endSignal = 0;
    volatile std::sig_atomic_t suspended = 0; // a child program has the terminal
    int wakeFd = -1;
    int ttyFd = -1;
    char restore[512] = {};
    std::size_t restoreLength = 0;
    termios original{};
    bool haveOriginal = false;
};
SignalHook hook;

void wake() {
    const int saved = errno;
    const char byte = 1;
    if (hook.wakeFd >= 0) (void)!::write(hook.wakeFd, &byte, 1);
    errno = saved;
}

// Puts the terminal back as the shell had it: modes off, cursor shown, the
// normal screen, the original line settings. Async-signal-safe.
void restoreTerminal() {
    const int saved = errno;
    if (hook.restoreLength > 0) (void)!::write(hook.ttyFd, hook.restore, hook.restoreLength);
    if (hook.haveOriginal) ::tcsetattr(hook.ttyFd, TCSANOW, &hook.original);
    errno = saved;
}

extern "C" void onResize(int) {
    hook.resized = 1;
    wake();
}

extern "C" void onContinue(int) {
    if (hook.suspended == 0) hook.continued = 1;
    wake();
}

extern "C" void onStop(int) {
    // While a child program runs it owns the terminal: just stop with it.
    if (hook.suspended == 0) restoreTerminal();
    struct sigaction ours {
    }, dfl{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(SIGTSTP, &dfl, &ours);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    ::raise(SIGTSTP);
    // Continued, or never stopped (an orphaned process group ignores the
    // stop): either way the main loop takes the terminal back.
    ::sigaction(SIGTSTP, &ours, nullptr);
    if (hook.suspended == 0) {
        hook.continued = 1;
        wake();
    }
}

extern "C" void onEnd(int sig) {
    // Ctrl-C in a child program's terminal is the child's.
    if (sig == SIGINT && hook.suspended != 0) return;
    if (hook.endSignal == 0) {
        hook.endSignal = sig; // the main loop ends the program in order
        wake();
        return;
    }
    // Asked twice: end at once.
    restoreTerminal();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

extern "C" void onFatal(int sig) {
    if (hook.suspended == 0) restoreTerminal();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

constexpr int handledSignals[] = {SIGWINCH, SIGCONT, SIGTSTP, SIGINT, SIGTERM, SIGHUP,
                                  SIGSEGV,  SIGABRT, SIGBUS,  SIGFPE, SIGILL};

using Handler = void (*)(int);
Handler handlerFor(int sig) {
    switch (sig) {
    case SIGWINCH:
        return onResize;
    case SIGCONT:
        return onContinue;
    case SIGTSTP:
        return onStop;
    case SIGINT:
    case SIGTERM:
    case SIGHUP:
        return onEnd;
    default:
        return onFatal;
    }
}

} // namespace

TTerminalSignals::~TTerminalSignals() {
    remove();
}

void TTerminalSignals::keepLineSettings(int inFd, int outFd) {
    hook.haveOriginal = ::tcgetattr(inFd, &hook.original) == 0;
    hook.ttyFd = outFd;
}

void TTerminalSignals::install(int wakeFd, const std::string& restore) {
    hook.restoreLength = std::min(restore.size(), sizeof hook.restore);
    std::memcpy(hook.restore, restore.data(), hook.restoreLength);
    hook.wakeFd = wakeFd;
    for (int sig : handledSignals) {
        struct sigaction action {
        }, old{};
        action.sa_handler = handlerFor(sig);
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        if (::sigaction(sig, &action, &old) == 0) previous_[sig] = old;
    }
}

void TTerminalSignals::remove() {
    for (auto& [sig, old] : previous_)
        ::sigaction(sig, &old, nullptr);
    previous_.clear();
    hook.haveOriginal = false;
    hook.restoreLength = 0;
    hook.wakeFd = -1;
    hook.resized = 0;
    hook.continued = 0;
    hook.endSignal = 0;
    hook.suspended = 0;
}

bool TTerminalSignals::takeResized() {
    if (hook.resized == 0) return false;
    hook.resized = 0;
    return true;
}

bool TTerminalSignals::takeContinued() {
    if (hook.continued == 0) return false;
    hook.continued = 0;
    return true;
}

int TTerminalSignals::endSignal() const {
    return hook.endSignal;
}

void TTerminalSignals::setSuspended(bool suspended) {
    hook.suspended = suspended ? 1 : 0;
    if (!suspended) hook.continued = 0;
}

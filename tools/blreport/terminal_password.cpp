#include "tools/blreport/terminal_password.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>
#include <optional>

namespace report {

namespace {

constexpr std::size_t longestLine = 256; // a password holds 12; the rest is not looked at

// A request to end while the echo is off (Ctrl-C, a hang-up, a kill) puts
// the terminal's settings back before the program ends as the signal
// would. What the handler needs lives here, set before it is installed;
// tcsetattr, signal and raise are async-signal-safe.
struct EchoRestore {
    int fd = -1;
    termios saved{};
};
EchoRestore echoRestore;

constexpr int endSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void restoreAndEnd(int sig) {
    const int fd = echoRestore.fd;
    if (fd >= 0) ::tcsetattr(fd, TCSANOW, &echoRestore.saved);
    ::signal(sig, SIG_DFL);
    ::raise(sig); // delivered as this handler returns
}

// The handlers, for as long as the echo may be off; a signal the program
// was started to ignore stays ignored.
class EndSignalGuard {
  public:
    EndSignalGuard(int fd, const termios& saved) {
        echoRestore.saved = saved;
        echoRestore.fd = fd;
        struct sigaction action {};
        action.sa_handler = restoreAndEnd;
        sigemptyset(&action.sa_mask);
        for (const int sig : endSignals)
            sigaddset(&action.sa_mask, sig); // one restore at a time
        for (std::size_t i = 0; i < std::size(endSignals); ++i) {
            installed_[i] = ::sigaction(endSignals[i], nullptr, &previous_[i]) == 0 &&
                            previous_[i].sa_handler != SIG_IGN &&
                            ::sigaction(endSignals[i], &action, nullptr) == 0;
        }
    }
    ~EndSignalGuard() {
        for (std::size_t i = 0; i < std::size(endSignals); ++i)
            if (installed_[i]) ::sigaction(endSignals[i], &previous_[i], nullptr);
        echoRestore.fd = -1;
    }
    EndSignalGuard(const EndSignalGuard&) = delete;
    EndSignalGuard& operator=(const EndSignalGuard&) = delete;

  private:
    struct sigaction previous_[std::size(endSignals)]{};
    bool installed_[std::size(endSignals)] = {};
};

class Terminal {
  public:
    Terminal() : fd_(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)) {}
    ~Terminal() {
        if (echoOff_) ::tcsetattr(fd_, TCSAFLUSH, &saved_);
        guard_.reset(); // after the restore: a signal until then restores too
        if (fd_ >= 0) ::close(fd_);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool open() const { return fd_ >= 0; }

    bool echoOff() {
        if (::tcgetattr(fd_, &saved_) != 0) return false;
        guard_.emplace(fd_, saved_); // before the echo goes off
        termios quiet = saved_;
        quiet.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL));
        quiet.c_lflag |= ICANON;
        echoOff_ = ::tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
        return echoOff_;
    }

    void write(const std::string& text) const {
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            done += static_cast<std::size_t>(n);
        }
    }

    // One line, without its line feed; none when the input ended first.
    std::optional<std::string> readLine() const {
        std::string line;
        line.reserve(longestLine); // never moved: no copy of it is left behind
        for (;;) {
            char c = 0;
            const ssize_t n = ::read(fd_, &c, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                clearSecret(line);
                return std::nullopt;
            }
            if (c == '\n' || c == '\r') return line;
            if (line.size() < longestLine) line += c;
        }
    }

  private:
    int fd_;
    termios saved_{};
    bool echoOff_ = false;
    std::optional<EndSignalGuard> guard_;
};

} // namespace

std::optional<std::string> askPassword(const std::string& prompt) {
    Terminal terminal;
    if (!terminal.open() || !terminal.echoOff()) return std::nullopt;
    terminal.write(prompt);
    std::optional<std::string> line = terminal.readLine();
    terminal.write("\n");
    return line;
}

void clearSecret(std::string& text) {
    ::explicit_bzero(text.data(), text.size());
    text.clear();
}

} // namespace report

#include "tools/blreport/terminal_password.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace report {

namespace {

constexpr std::size_t longestLine = 256; // a password holds 12; the rest is not looked at

class Terminal {
  public:
    Terminal() : fd_(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)) {}
    ~Terminal() {
        if (echoOff_) ::tcsetattr(fd_, TCSAFLUSH, &saved_);
        if (fd_ >= 0) ::close(fd_);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool open() const { return fd_ >= 0; }

    bool echoOff() {
        if (::tcgetattr(fd_, &saved_) != 0) return false;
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

#include "notifier/key_wait.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace notifier {

namespace {

// Puts a terminal into single-key mode for the life of the guard. Signals
// keep working, so Ctrl-C still ends the program.
class SingleKeyMode {
  public:
    explicit SingleKeyMode(int fd) : fd_(fd) {
        termios mode{};
        if (::isatty(fd) == 0 || ::tcgetattr(fd, &mode) != 0) return;
        saved_ = mode;
        mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        mode.c_cc[VMIN] = 1;
        mode.c_cc[VTIME] = 0;
        if (::tcsetattr(fd, TCSANOW, &mode) != 0) saved_.reset();
    }
    ~SingleKeyMode() {
        if (saved_) ::tcsetattr(fd_, TCSANOW, &*saved_);
    }
    SingleKeyMode(const SingleKeyMode&) = delete;
    SingleKeyMode& operator=(const SingleKeyMode&) = delete;

  private:
    int fd_;
    std::optional<termios> saved_;
};

} // namespace

void KeyWait::waitForKey() {
    if (atEnd_) return;
    SingleKeyMode mode(fd_);
    char key = 0;
    for (;;) {
        const ssize_t n = ::read(fd_, &key, 1);
        if (n == 1) return;
        if (n < 0 && errno == EINTR) continue;
        atEnd_ = true;
        return;
    }
}

} // namespace notifier

#include "platform/speaker.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#if defined(__linux__)
#include <linux/kd.h>
#endif

namespace platform {

namespace {

// The console's tone generator counts down from this clock rate.
constexpr unsigned long toneClockHz = 1193180;

void pause(unsigned milliseconds) {
    timespec left{static_cast<time_t>(milliseconds / 1000),
                  static_cast<long>(milliseconds % 1000) * 1000000L};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

int openTerminal(const char* path) {
    // Non-blocking: a serial console waiting for its carrier must not hold us up,
    // and a bell on a stopped terminal is better lost than waited for.
    return ::open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
}

// True when fd is a console whose tone generator this process may drive: the
// only sure test is the request itself, here one that sounds nothing.
bool drivesTones(int fd) {
#if defined(__linux__)
    return fd >= 0 && ::ioctl(fd, KIOCSOUND, 0) == 0;
#else
    (void)fd;
    return false;
#endif
}

class SystemSpeaker final : public Speaker {
  public:
    SystemSpeaker() = default;
    ~SystemSpeaker() override {
        if (tones_ >= 0) setDivisor(0);
        if (tones_ >= 0 && tones_ != terminal_) ::close(tones_);
        if (terminal_ >= 0) ::close(terminal_);
    }
    SystemSpeaker(const SystemSpeaker&) = delete;
    SystemSpeaker& operator=(const SystemSpeaker&) = delete;

    void tone(unsigned frequency, unsigned milliseconds) override {
        openDevices();
        setDivisor(frequency > 18 ? toneClockHz / frequency : 0);
        pause(milliseconds);
    }
    void off() override {
        openDevices();
        setDivisor(0);
    }
    void bell() override {
        openDevices();
        if (terminal_ < 0) return;
        const char bel = '\a';
        while (::write(terminal_, &bel, 1) < 0 && errno == EINTR) {
        }
    }
    bool hasToneGenerator() const override {
        openDevices();
        return tones_ >= 0;
    }

  private:
    // The terminal and the console are looked for at the first sound, so a
    // program that never sounds (a silent run) opens neither.
    void openDevices() const {
        if (opened_) return;
        opened_ = true;
        terminal_ = openTerminal("/dev/tty");
        if (drivesTones(terminal_)) {
            tones_ = terminal_;
        } else if (terminal_ < 0) {
            // No terminal of our own to ring: the machine's console, where
            // this process is allowed to use it. A terminal that is not a
            // console (a remote session) keeps its bell instead, so nobody
            // hears a tune played on a speaker somewhere else.
            const int console = openTerminal("/dev/console");
            if (drivesTones(console)) {
                tones_ = console;
            } else if (console >= 0) {
                ::close(console);
            }
        }
    }
    void setDivisor(unsigned long divisor) {
#if defined(__linux__)
        if (tones_ >= 0) ::ioctl(tones_, KIOCSOUND, divisor);
#else
        (void)divisor;
#endif
    }

    mutable bool opened_ = false;
    mutable int terminal_ = -1; // the controlling terminal, for the bell
    mutable int tones_ = -1;    // a console with a tone generator
};

} // namespace

Speaker& systemSpeaker() {
    static SystemSpeaker speaker;
    return speaker;
}

} // namespace platform

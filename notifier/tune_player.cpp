#include "notifier/tune_player.h"

#include <signal.h>

namespace notifier {

namespace {

// A console tone sounds on until it is switched off, also after the program
// has ended. Signals that end or stop the program are held back while a tune
// plays (at most a few hundred ms) and arrive once the speaker is off.
class HeldSignals {
  public:
    HeldSignals() {
        sigset_t held;
        sigemptyset(&held);
        for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP})
            sigaddset(&held, s);
        active_ = ::sigprocmask(SIG_BLOCK, &held, &previous_) == 0;
    }
    ~HeldSignals() {
        if (active_) ::sigprocmask(SIG_SETMASK, &previous_, nullptr);
    }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

  private:
    sigset_t previous_{};
    bool active_ = false;
};

} // namespace

void sound(platform::Speaker& speaker, std::span<const Tone> tune) {
    if (!speaker.hasToneGenerator()) {
        speaker.bell();
        return;
    }
    const HeldSignals held;
    for (const Tone& tone : tune)
        speaker.tone(tone.frequency, tone.milliseconds);
    speaker.off();
}

} // namespace notifier

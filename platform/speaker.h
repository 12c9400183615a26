#pragma once
// Tones: the Linux console's tone generator where this process may drive it,
// otherwise the terminal bell on the controlling terminal (never stdout).

namespace platform {

class Speaker {
  public:
    virtual ~Speaker() = default;
    // Plays frequency (Hz) for milliseconds; 18 Hz or less is a pause.
    virtual void tone(unsigned frequency, unsigned milliseconds) = 0;
    virtual void off() = 0;
    // Called once per notice where no tone generator exists.
    virtual void bell() = 0;
    // True when tone() really sounds (a console tone generator was found).
    virtual bool hasToneGenerator() const = 0;
};

// The best speaker this process can use.
Speaker& systemSpeaker();

} // namespace platform

#pragma once
// The screen stays alive while a data file waits for a lock another
// workstation holds: once a wait runs past half a second, a small notice
// says so, the clock keeps ticking, and Esc gives the wait up (it then ends
// as a lock still busy at the end of its wait does). The notice goes when
// the program next waits for input. Installed as the progress of the
// workstation's lock wait, which every data file uses.

#include <chrono>
#include <memory>

#include "tv/wait_notice.h"

class TProgram;

inline constexpr std::chrono::milliseconds lockNoticeDelay{500};

class LockWaitNotice {
  public:
    explicit LockWaitNotice(TProgram& app) : app_(app) {}

    // The wait's progress: answers false when the user gave it up.
    bool progress(std::chrono::milliseconds waited);
    // Whether a wait is telling its progress now (its poll runs the idle
    // pass from inside a data file's call).
    bool telling() const noexcept { return telling_; }
    // Takes the notice away, unless a wait is telling its progress now.
    // The program's idle pass calls it.
    void dismiss();

  private:
    TProgram& app_;
    std::unique_ptr<TWaitNotice> notice_;
    bool telling_ = false;
};

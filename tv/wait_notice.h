#pragma once
// A notice for a wait that runs outside the event loop (a lock another
// workstation holds): a small box in the middle of the screen, in front of
// everything, that takes no focus and no input. Each poll keeps the screen
// alive, running the program's idle pass (so the clock ticks) and showing
// the screen, and looks at the input without waiting: Esc asks to give the
// wait up; every other event is kept, in order, for the event loop to get
// once the wait is over.

#include <string>

class TProgram;
class TView;

class TWaitNotice {
  public:
    TWaitNotice(TProgram& app, const std::string& text);
    ~TWaitNotice(); // takes the box away and redraws what it covered
    TWaitNotice(const TWaitNotice&) = delete;
    TWaitNotice& operator=(const TWaitNotice&) = delete;

    // Shows the box, runs the idle pass and reads what input is there.
    // Answers false once Esc was pressed.
    bool poll();

  private:
    TProgram& app_;
    TView* box_ = nullptr;
};

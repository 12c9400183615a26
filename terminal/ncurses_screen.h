#pragma once
// The real terminal, through ncursesw. Only ncurses_screen.cpp and its parts
// in internal/ (curses_keys, cell_writer, terminfo) include curses; signals
// are terminal_signals'.
// See ncurses_screen.cpp for key, mouse and colour handling.

#include <memory>
#include <stdexcept>
#include <string>

#include "tv/screen.h"

// The terminal went away (hang-up) or the program was asked to end (SIGTERM,
// SIGINT): thrown by getEvent so that the program unwinds in order and the
// terminal is restored by the screen's destructor.
class TTerminalLost : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class TNcursesScreen : public TScreen {
  public:
    // Throws std::runtime_error with a clear message ("cannot use terminal
    // type 'xyz'", for the caller to prefix with the program's name) when the
    // terminal cannot be used (unknown TERM, not a terminal). Only one exists
    // at a time.
    TNcursesScreen();
    ~TNcursesScreen() override; // restores the terminal

    TPoint size() const override;
    ColorMode colorMode() const override;
    void show(const std::vector<TScreenCell>& frame) override;
    void setCursor(TPoint where, bool visible, bool block) override;
    bool getEvent(TEvent& event, int timeoutMs) override;
    bool resized() override;
    bool inputPending() override;
    void requestRows(int rows) override;
    void beep() override;
    void suspend() override;
    void resume() override;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

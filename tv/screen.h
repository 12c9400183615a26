#pragma once
// The terminal backend: where the composed screen goes and where input
// comes from. Two backends: the ncursesw terminal and an in-memory screen
// with scripted input for tests.

#include <vector>

#include "tv/draw_buffer.h"
#include "tv/event.h"
#include "tv/types.h"

enum class ColorMode { color, blackWhite, monochrome };

class TScreen {
  public:
    virtual ~TScreen() = default;

    virtual TPoint size() const = 0; // columns, rows
    virtual ColorMode colorMode() const { return ColorMode::color; }
    // Shows a whole frame (size().x * size().y cells, row by row). The backend
    // writes only the cells that changed since the last frame.
    virtual void show(const std::vector<TScreenCell>& frame) = 0;
    // Places the hardware cursor (screen coordinates); hidden when !visible.
    virtual void setCursor(TPoint where, bool visible, bool block) = 0;
    // Waits up to timeoutMs for input (0: do not wait). Answers true with an
    // event (keyboard, mouse, or a command cmResize-like screen change reported
    // as resized()) or false when none came in time. Never busy-waits.
    virtual bool getEvent(TEvent& event, int timeoutMs) = 0;
    // Whether more input already waits (typed ahead, pasted): the program
    // then handles it before it draws, so that typed-ahead text is drawn once.
    virtual bool inputPending() { return false; }
    // True once after the terminal's size changed.
    virtual bool resized() { return false; }
    // Asks the terminal for a number of rows (25 or 50); the program then
    // follows the size the terminal really has.
    virtual void requestRows(int rows) { (void)rows; }
    virtual void beep() {}
    // Hands the terminal back (before running a child program) and takes it again.
    virtual void suspend() {}
    virtual void resume() {}
};

#pragma once
// Terminal input to PC key codes and mouse events, without curses: the
// terminal backend hands in what curses reads (characters, keys curses has
// decoded) and takes out events. Mouse reports (SGR, and the old form for
// terminals without it), bracketed paste, Esc as the Alt prefix and the
// common VT and xterm keys that curses leaves undecoded are decoded here.

#include <cstdint>
#include <deque>
#include <string>
#include <utility>

#include "tv/event.h"

// Keys as a terminal names them, before they become PC key codes.
enum class TermKey : uchar {
    none,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    up,
    down,
    left,
    right,
    home,
    end,
    pgUp,
    pgDn,
    ins,
    del,
    backTab,
    enter,
    backspace,
};

// Modifier bits of a terminal key (xterm's modifier parameter minus one).
enum : uchar { tmShift = 0x01, tmAlt = 0x02, tmCtrl = 0x04 };

// The PC key code of a terminal key with modifiers, or kbNoKey when the PC
// keyboard has none.
ushort pcKeyCode(TermKey key, uchar modifiers);
// The PC key code of a typed character (Unicode): control characters as
// their Ctrl keys, Enter, Tab and Backspace as those keys, printable text as
// its CP437 byte with scan code 0 (space as the Space key); kbNoKey when the
// character has no CP437 form.
ushort pcCharCode(char32_t ch);
// Control-key state bits (kbShift, ...) of terminal modifiers.
ushort pcShiftState(uchar modifiers);

struct TMouseReport {
    enum Kind : uchar { press, release, motion, wheelUp, wheelDown } kind = press;
    uchar button = 0;    // 0 left, 1 middle, 2 right, 3 unknown (a release of any)
    TPoint where;        // zero-based cell
    uchar modifiers = 0; // tmShift, ...
};

class TTerminalInput {
  public:
    // A press at the same cell with the same button within this time after
    // the previous one is a double click.
    static constexpr long long doubleClickMs = 400;
    // The longest escape sequence taken; longer ones are dropped as noise.
    static constexpr std::size_t maxSequence = 32;

    // Input in the order it came; nowMs is a monotonic time in milliseconds.
    void putChar(char32_t ch, long long nowMs);
    void putKey(TermKey key, uchar modifiers = 0);
    void putMouse(const TMouseReport& report, long long nowMs);
    // After an Esc or inside an escape sequence that more input may finish.
    bool partial() const { return state_ != State::ground; }
    // No more input came in time: a lone Esc is the Esc key, Esc O alone is
    // Alt-O, and an unfinished sequence is dropped.
    void expire();
    bool pasting() const { return pasting_; }

    bool next(TEvent& event);
    std::size_t queued() const { return events_.size(); }

  private:
    enum class State { ground, esc, csi, ss3, linuxF, skip, x10 };

    void ground(char32_t ch, bool alt);
    void finishCsi(char final, long long nowMs);
    void sgrMouse(char final, long long nowMs);
    void mouseReport(int code, int x, int y, bool release, long long nowMs);
    void pasted(char32_t ch);
    void key(ushort keyCode, ushort shiftState = 0);
    // A typed or pasted character without a CP437 form (such as "Ł") comes
    // as a cmCharacterRefused broadcast, so that the program can say so.
    void refused(char32_t ch);

    State state_ = State::ground;
    std::string params_; // of the sequence being read (the bytes of an old-style mouse report)
    bool pasting_ = false;
    bool pastedCr_ = false;
    uchar held_ = 0; // mouse buttons held (mbLeftButton, ...)
    long long lastPressMs_ = 0;
    TPoint lastPressAt_{-1, -1};
    uchar lastPressButton_ = 0;
    std::deque<TEvent> events_;
};

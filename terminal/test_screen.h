#pragma once
// An in-memory screen with scripted input, for tests. Queue keys, text and
// mouse events, run the application or a dialog, then read the screen as text
// rows (UTF-8, CP437 glyphs mapped) and attributes. When the queued input runs
// out while a view waits for an event, the screen lets one idle pass happen
// and then throws TInputExhausted, so a run never hangs and a test can look
// at the screen at that point (the program composes the screen before every
// wait). The next run gets one idle pass again.

#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tv/screen.h"

class TInputExhausted : public std::runtime_error {
  public:
    TInputExhausted() : std::runtime_error("scripted input exhausted") {}
};

class TTestScreen : public TScreen {
  public:
    explicit TTestScreen(int columns = 80, int rows = 25);

    // Input script.
    TTestScreen& key(ushort keyCode, ushort shiftState = 0);
    TTestScreen& text(std::string_view typed); // each byte a key with that character
    TTestScreen& click(int x, int y, bool doubleClick = false, uchar buttons = 1);
    TTestScreen& mouse(ushort what, int x, int y, uchar buttons = 1);
    TTestScreen& wheel(int x, int y, bool up);
    TTestScreen& command(ushort cmd);             // an evCommand event
    TTestScreen& refused(char32_t ch);            // a character the terminal could not give
    TTestScreen& resizeTo(int columns, int rows); // a terminal resize, in script order
    std::size_t pending() const { return queue_.size(); }
    // A terminal that ignores resize requests, as tmux does.
    void ignoreRowRequests() { ignoresRowRequests_ = true; }
    // Reports the queued input as waiting, as a terminal with typed-ahead
    // keys does (the program then draws once they are handled).
    void reportPendingInput() { reportsPendingInput_ = true; }

    // What is on screen now.
    std::string row(int y) const; // UTF-8, trailing blanks kept
    std::string text() const;     // rows joined by '\n', trailing blanks cut
    // Rows y1 to y2 - 1, columns x1 to x2 - 1, '\n'-joined, trailing blanks cut.
    std::string region(int x1, int y1, int x2, int y2) const;
    uchar charAt(int x, int y) const;
    uchar attrAt(int x, int y) const;
    TPoint cursorPos() const { return cursor_; }
    bool cursorVisible() const { return cursorVisible_; }
    int idlePasses() const { return idlePasses_; }
    int requestedRows() const { return requestedRows_; }
    int suspends() const { return suspends_; }

    // TScreen
    TPoint size() const override { return {columns_, rows_}; }
    void show(const std::vector<TScreenCell>& frame) override;
    void setCursor(TPoint where, bool visible, bool block) override;
    bool getEvent(TEvent& event, int timeoutMs) override;
    bool resized() override;
    bool inputPending() override { return reportsPendingInput_ && !queue_.empty(); }
    void requestRows(int rows) override;
    void beep() override { ++beeps_; }
    int beeps() const { return beeps_; }
    void suspend() override { ++suspends_; }
    void resume() override {}

  private:
    int beeps_ = 0;
    struct Item {
        TEvent event;
        int resizeColumns = 0, resizeRows = 0;
    };
    std::deque<Item> queue_;
    int columns_, rows_;
    std::vector<TScreenCell> cells_;
    TPoint cursor_;
    bool cursorVisible_ = false;
    bool resized_ = false;
    bool ignoresRowRequests_ = false;
    bool reportsPendingInput_ = false;
    bool idledSinceLastEvent_ = false;
    int idlePasses_ = 0, requestedRows_ = 0, suspends_ = 0;
};

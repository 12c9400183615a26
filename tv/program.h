#pragma once
// TProgram and TApplication: the root group that owns the desktop, the
// status line and the menu bar, runs the event loop and holds the command
// set, the screen mode and the composed screen.

#include <bitset>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "tv/desktop.h"
#include "tv/group.h"
#include "tv/screen.h"

class TDialog;
class TStatusLine;
class TMenuBar;
class TStreamableTypes;

// Commands 0-255 can be enabled and disabled; others are always enabled.
class TCommandSet {
  public:
    TCommandSet() { bits_.set(); }
    bool has(ushort cmd) const { return cmd > 255 || bits_.test(cmd); }
    void enableCmd(ushort cmd) {
        if (cmd <= 255) bits_.set(cmd);
    }
    void disableCmd(ushort cmd) {
        if (cmd <= 255) bits_.reset(cmd);
    }
    friend bool operator==(const TCommandSet&, const TCommandSet&) = default;

  private:
    std::bitset<256> bits_;
};

// The creators of the three main views, handed in by the application (a
// constructor cannot call a derived class's virtual functions).
struct TProgInit {
    std::function<TStatusLine*(TRect)> createStatusLine;
    std::function<TMenuBar*(TRect)> createMenuBar;
    std::function<TDeskTop*(TRect)> createDeskTop;
};

class TProgram : public TGroup {
  public:
    TProgram(TScreen& screen, TProgInit init);
    ~TProgram() override;

    // Default creators: a status line with Alt-X Exit, an empty menu bar, the desktop.
    static TStatusLine* initStatusLine(TRect r);
    static TMenuBar* initMenuBar(TRect r);
    static TDeskTop* initDeskTop(TRect r);

    virtual void run();  // the event loop, until cmQuit
    virtual void idle(); // status line update, command-set broadcasts
    void getEvent(TEvent& event) override;
    void putEvent(TEvent& event) override;
    // Milliseconds to the next whole second of the wall clock
    // (std::chrono::system_clock), the longest wait of an idle loop: a clock
    // view is redrawn on the second without the loop waking up more often.
    // A clock shown on the screen reads the same clock.
    static int msToNextSecond();
    void handleEvent(TEvent& event) override; // Alt-1..9 window numbers, cmQuit
    ushort execute() override;
    TPalette getPalette() const override;

    // The framework's check of a new view: answers p, or destroys it and
    // answers nullptr when memory is low or p reports itself not valid.
    TView* validView(TView* p);
    // Runs a dialog modally on the desktop after the checks of validView;
    // answers its ending command (cmCancel when refused, without running it).
    // data, when given, goes in before and comes back after a run not ended
    // by cancel. The caller keeps ownership, also of a refused dialog.
    ushort executeDialog(TDialog* d, void* data = nullptr);
    virtual bool lowMemory() { return false; }

    // Commands.
    bool commandEnabled(ushort cmd) const { return commands_.has(cmd); }
    void enableCommand(ushort cmd);
    void disableCommand(ushort cmd);
    const TCommandSet& commands() const { return commands_; }

    // Screen mode (smCO80, optionally with smFont8x8 for 43/50 lines).
    void setScreenMode(ushort mode);
    ushort screenMode = smCO80;
    TPoint shadowSize{2, 1};
    uchar shadowAttr = 0x08;

    // Hands the terminal to a child program and takes it back, redrawn.
    void suspend();
    void resume();
    // The view the user works in: the front-most modal view (an open menu
    // box, the menu bar while it tracks, a running dialog), else the program.
    TView* topModal();

    // Repaints everything on the next pass (drawView of any view asks for it).
    void invalidate() { dirty_ = true; }
    // Composes the view tree and shows it if anything changed; places the cursor.
    void flushScreen();

    TScreen& screen() { return screen_; }
    TStreamableTypes& streamTypes();

    TDeskTop* deskTop = nullptr;
    TStatusLine* statusLine = nullptr;
    TMenuBar* menuBar = nullptr;

    // The compositor's target, used by TView's write functions while drawing.
    struct Canvas {
        std::vector<TScreenCell> cells;
        int width = 0, height = 0;
        TRect clip; // global coordinates
    };
    Canvas& canvas() { return canvas_; }

  private:
    TScreen& screen_;
    TCommandSet commands_;
    bool commandSetChanged_ = false;
    bool dirty_ = true;
    // An event was handled since the last idle pass: the status line and the
    // clock are brought up to date before the next wait, not a second later.
    bool idleDue_ = false;
    std::deque<TEvent> pending_; // put events, delivered first, oldest first
    Canvas canvas_;
    std::vector<TScreenCell> shown_;
    TPoint shownCursor_{-1, -1};
    bool shownCursorVisible_ = false, shownCursorBlock_ = false, cursorShown_ = false;
    std::unique_ptr<TStreamableTypes> streamTypes_;
    // While a mouse button is held, waits are short and end in evMouseAuto
    // events (a held scroll arrow keeps scrolling).
    bool mouseHeld_ = false, mouseRepeating_ = false;
    MouseEventType heldMouse_;
    int waitTimeout() const;
    void trackMouse(TEvent& event, bool gotEvent);
    // Says on the status line, with the bell, that a typed or pasted
    // character cannot be stored.
    void refuseCharacter(char32_t ch);

    // Takes the screen's real size: the program and its views follow by grow mode.
    void followScreenSize();
    // Where the focused view's cursor is, and whether it is shown.
    void placeCursor();
    bool cellVisible(const TView* v, TPoint global) const;
    void drawShadow(const TRect& bounds, const TRect& clip);
    friend class TGroup; // the compositor paints shadows for groups
};

class TApplication : public TProgram {
  public:
    TApplication(TScreen& screen, TProgInit init) : TProgram(screen, std::move(init)) {}
};

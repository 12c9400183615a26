/*
 * Drives a TProgram on a test screen whose input is queued in advance, then looks at what was
 * drawn, which events arrived and how long each wait could last. When the input runs out, run()
 * ends with TInputExhausted; some tests expect that directly, others go through runScripted() and
 * can queue more input and run the same program again. Positions inside a view count from its
 * owner, and the desktop starts at screen row 1, so a window at desktop row 3 has its top frame in
 * screen row 4. Logs, focus and disabled commands carry over from one run to the next within a
 * test.
 */
#include "tv/program.h"

#include <gtest/gtest.h>

#include "core_fixtures.h"
#include "tests/support/scripted_run.h"
#include "tv/input_line.h"
#include "tv/keys.h"
#include "tv/window.h"

namespace {

// A program that logs what reaches its own handler after the framework's.
class TLoggingProgram : public TProgram {
  public:
    using TProgram::TProgram;
    void handleEvent(TEvent& e) override {
        TProgram::handleEvent(e);
        // An event that was used up has become evNothing by now, so what is logged here is what
        // neither the views nor the base class took.
        if (e.what != evNothing) left.push_back(e);
    }
    std::vector<TEvent> left;
};

// A test screen that records how long each wait may last.
struct TTimedScreen : TTestScreen {
    using TTestScreen::TTestScreen;
    bool getEvent(TEvent& e, int timeoutMs) override {
        // Noted before the call is passed on, so a wait that ends in an exception is recorded too.
        timeouts.push_back(timeoutMs);
        return TTestScreen::getEvent(e, timeoutMs);
    }
    std::vector<int> timeouts;
};

// With just a desktop, no menu bar or status line can take keys before the views under test see
// them.
TProgInit deskTopOnly() {
    TProgInit init;
    init.createDeskTop = TProgram::initDeskTop;
    return init;
}

} // namespace

TEST(Compositor, WindowsOverlapBackToFrontAndClipTheirViews) {
    TestProgram p(40, 12);
    // The probe below starts at column 15 of a window 20 wide, so five of its 25 columns remain.
    // They include the cell of the right frame, which the probe covers.
    auto* one = new TWindow(TRect(1, 1, 21, 6), "One", 1);
    // A view that reaches past its window's right edge is cut there.
    one->insert(new TProbe(TRect(15, 1, 40, 2), 'x'));
    auto* two = new TWindow(TRect(10, 3, 34, 8), "Two", 2);
    p.app->deskTop->insert(one);
    p.app->deskTop->insert(two);
    p.app->flushScreen();
    // Row 0 and row 11 lie outside the desktop and are blank, which accounts for the empty first
    // and last lines of the expected text.
    EXPECT_EQ(p.screen.text(), R"(
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
░┌────── One ─────1─┐░░░░░░░░░░░░░░░░░░░
░│              xxxxx░░░░░░░░░░░░░░░░░░░
░│        ╔═[■]════ Two ═══2═[↑]═╗░░░░░░
░│        ║                      ║░░░░░░
░└────────║                      ║░░░░░░
░░░░░░░░░░║                      ║░░░░░░
░░░░░░░░░░╚══════════════════════╝░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
)");
    // Shadows darken what lies under them, two columns right and one row below.
    EXPECT_EQ(p.screen.attrAt(34, 5), 0x08);
    // Two covers columns 10 to 33 and rows 4 to 8 of the screen. Its shadow is therefore columns
    // 34 and 35 from row 5 on, and row 9 from column 12 to 35; the 0x71 cells checked next lie
    // just outside that.
    EXPECT_EQ(p.screen.attrAt(35, 9), 0x08);
    EXPECT_EQ(p.screen.attrAt(12, 9), 0x08);
    EXPECT_EQ(p.screen.attrAt(11, 9), 0x71); // the shadow starts shadowSize.x in
    EXPECT_EQ(p.screen.attrAt(36, 5), 0x71);
    EXPECT_EQ(p.screen.attrAt(34, 4), 0x71);
    // One's shadow lies under Two, which is drawn after it.
    EXPECT_EQ(p.screen.attrAt(21, 4), 0x1F);
    EXPECT_EQ(p.screen.attrAt(2, 2), 0x17);  // passive frame
    EXPECT_EQ(p.screen.attrAt(10, 4), 0x1F); // active frame
    EXPECT_EQ(p.screen.attrAt(13, 4), 0x1A); // close box icon
}

namespace {

// A program with one numbered window and a probe inside it that logs the keys, commands and
// broadcasts it gets. The screen is declared before the program because members are built in that
// order and the program's constructor is given the screen. The window and probe pointers are for
// inspection and are not deleted here.
struct LoggingRun {
    LoggingRun() : screen(40, 12), app(screen, deskTopOnly()) {
        window = new TWindow(TRect(0, 0, 30, 8), "W", 1);
        probe = new TProbe(TRect(2, 2, 6, 3), 'p');
        window->insert(probe);
        app.deskTop->insert(window);
    }
    void run() {
        // Returns when the queued input is used up, so a test can queue more and call it again.
        test_support::runScripted([&] { app.run(); });
    }
    TTestScreen screen;
    TLoggingProgram app;
    TWindow* window;
    TProbe* probe;
};

} // namespace

TEST(ProgramLoop, DisabledCommandsAreNeverDelivered) {
    LoggingRun r;
    r.app.disableCommand(200);
    EXPECT_FALSE(r.app.commandEnabled(200));
    EXPECT_FALSE(r.probe->commandEnabled(200));
    EXPECT_TRUE(r.app.commandEnabled(1000)); // beyond the set: always enabled
    r.screen.command(200).command(201);
    // The same command also goes in through putEvent(), so the test covers both the screen's input
    // and events posted by the program.
    TEvent put = TEvent::command(200);
    r.app.putEvent(put);
    r.run();
    EXPECT_EQ(r.probe->commands, std::vector<ushort>{201});
    // The log still holds 201 from the first run, so 200 is expected after it. The commands
    // dropped earlier do not turn up late.
    r.app.enableCommand(200);
    r.screen.command(200);
    r.run();
    EXPECT_EQ(r.probe->commands, (std::vector<ushort>{201, 200}));
}

TEST(ProgramLoop, ACommandSetChangeIsBroadcastOnceAtTheNextIdle) {
    LoggingRun r;
    // Two real changes and one repeated call come before the first idle pass, and they must add up
    // to a single broadcast.
    r.app.disableCommand(150);
    r.app.disableCommand(151);
    r.app.disableCommand(151); // no change
    r.screen.key('a').key('b');
    r.run();
    const auto n =
        std::count(r.probe->broadcasts.begin(), r.probe->broadcasts.end(), cmCommandSetChanged);
    EXPECT_EQ(n, 1);
    EXPECT_GE(r.screen.idlePasses(), 1);
}

TEST(ProgramLoop, AltDigitsSelectWindowsByNumberAndOtherKeysStayUnused) {
    LoggingRun r;
    auto* two = new TWindow(TRect(5, 2, 35, 9), "Two", 2);
    // Number 0 gives a further window in front, so Alt-2 has to bring forward a window that is not
    // on top.
    auto* zero = new TWindow(TRect(5, 2, 35, 9), "Zero", 0);
    r.app.deskTop->insert(two);
    r.app.deskTop->insert(zero);
    r.screen.key(kbAlt2);
    r.run();
    EXPECT_EQ(r.app.deskTop->current, two);
    // Alt-1 finds the first window and is used up; Alt-5 and q are not, which leaves two events in
    // the log.
    r.screen.key(kbAlt1).key(kbAlt5).key('q');
    r.run();
    EXPECT_EQ(r.app.deskTop->current, r.window);
    // No window 5: the key reaches the program's own handler, as does a
    // key that no view takes.
    ASSERT_EQ(r.app.left.size(), 2u);
    EXPECT_EQ(r.app.left[0].what, evKeyDown);
    EXPECT_EQ(r.app.left[0].keyDown.keyCode, kbAlt5);
    EXPECT_EQ(r.app.left[1].keyDown.keyCode, 'q');
}

TEST(ProgramLoop, QuitEndsTheRun) {
    LoggingRun r;
    // The command ends the run with input still queued: b stays pending, and run() returns
    // normally instead of throwing.
    r.screen.key('a').command(cmQuit).key('b');
    EXPECT_NO_THROW(r.app.run());
    EXPECT_EQ(r.probe->keys, std::vector<ushort>{'a'});
    EXPECT_EQ(r.screen.pending(), 1u);
}

TEST(ProgramLoop, WaitsEndOnTheNextWholeSecond) {
    TTimedScreen screen(40, 12);
    TProgram app(screen, deskTopOnly());
    screen.key('a');
    EXPECT_THROW(app.run(), TInputExhausted);
    ASSERT_FALSE(screen.timeouts.empty());
    // The test may start at any point within a second, so it can only bound the waits. A wait of 0
    // would not wait at all, and one over 1000 ms would skip past the next full second.
    for (int t : screen.timeouts) {
        EXPECT_GE(t, 1);
        EXPECT_LE(t, 1000);
    }
}

// A view that stays in its own loop while the button is down. mouseEvent() returns true for each
// repeat and false once the button is released, which ends the loop.
TEST(ProgramLoop, AHeldMouseButtonRepeatsUntilReleased) {
    struct THolder : TView {
        THolder() : TView(TRect(0, 0, 10, 5)) {}
        void handleEvent(TEvent& e) override {
            if (e.what != evMouseDown) return;
            while (mouseEvent(e, evMouseAuto))
                ++repeats;
            clearEvent(e);
        }
        int repeats = 0;
    };
    TTimedScreen screen(40, 12);
    TProgram app(screen, deskTopOnly());
    auto* holder = new THolder;
    app.deskTop->insert(holder);
    // A click brings its own release, so the loop ends before a repeat is due.
    screen.click(1, 2);
    EXPECT_THROW(app.run(), TInputExhausted);
    EXPECT_EQ(holder->repeats, 0);
    // Drops the waits of the first run, so that the last two entries belong to the held button.
    screen.timeouts.clear();
    // Pressed and never released: the wait of 400 ms yields the one repeat, and the input runs out
    // during the wait of 100 ms that follows.
    screen.mouse(evMouseDown, 1, 2);
    EXPECT_THROW(app.run(), TInputExhausted);
    EXPECT_EQ(holder->repeats, 1);
    // A pause before the first repeat, shorter ones after it.
    ASSERT_GE(screen.timeouts.size(), 2u);
    EXPECT_EQ(screen.timeouts[screen.timeouts.size() - 2], 400);
    EXPECT_EQ(screen.timeouts.back(), 100);
}

TEST(ProgramScreen, TheProgramFollowsTheScreensSize) {
    LoggingRun r;
    r.screen.resizeTo(60, 20);
    r.run();
    EXPECT_EQ(r.app.getBounds(), TRect(0, 0, 60, 20));
    // The desktop leaves the first and last screen rows free even though this program has no menu
    // bar or status line: of 20 rows it takes 1 to 18.
    EXPECT_EQ(r.app.deskTop->getBounds(), TRect(0, 1, 60, 19));
    // The shade character is longer than one byte, so the row is put together by appending and not
    // with the string constructor that repeats a char.
    std::string background;
    for (int i = 0; i < 60; ++i)
        background += "░";
    EXPECT_EQ(r.screen.row(18), background);

    // The mode changes the number of rows, while the width of 60 set by the resize stays.
    r.app.setScreenMode(smCO80 | smFont8x8);
    EXPECT_EQ(r.screen.requestedRows(), 50);
    EXPECT_EQ(r.app.deskTop->getBounds(), TRect(0, 1, 60, 49));
    r.app.setScreenMode(smCO80);
    EXPECT_EQ(r.screen.requestedRows(), 25);
    EXPECT_EQ(r.app.deskTop->getBounds(), TRect(0, 1, 60, 24));
    EXPECT_EQ(r.app.screenMode, smCO80);
}

TEST(ProgramScreen, TheCursorOfTheFocusedViewShowsWhereItIsNotCovered) {
    LoggingRun r;
    r.probe->setCursor(1, 0);
    r.probe->showCursor();
    r.app.flushScreen();
    EXPECT_TRUE(r.screen.cursorVisible());
    // The window is at row 1 of the screen and the probe at (2, 2) in it, so cursor column 1 of
    // the probe comes out at (3, 3).
    EXPECT_EQ(r.screen.cursorPos(), r.probe->makeGlobal({1, 0}));
    // Another window in front, not focused: the probe loses the focus.
    r.app.deskTop->insert(new TWindow(TRect(0, 0, 20, 6), "Cover", 2));
    r.app.flushScreen();
    EXPECT_FALSE(r.screen.cursorVisible());
}

TEST(ProgramViews, ValidViewDestroysARefusedView) {
    TTestScreen screen(40, 12);
    // Lets the test decide when the program reports that memory is low.
    struct TLowProgram : TProgram {
        using TProgram::TProgram;
        bool lowMemory() override { return low; }
        bool low = false;
    } app(screen, deskTopOnly());
    // Reports its own destruction through a flag that belongs to the test, since the object itself
    // cannot be asked once it is gone.
    struct TRefusing : TView {
        TRefusing(bool& gone, bool ok) : TView(TRect(0, 0, 1, 1)), gone_(gone), ok_(ok) {}
        ~TRefusing() override { gone_ = true; }
        bool valid(ushort) override { return ok_; }
        bool& gone_;
        bool ok_;
    };
    bool gone = false;
    EXPECT_EQ(app.validView(new TRefusing(gone, false)), nullptr);
    EXPECT_TRUE(gone);
    gone = false;
    auto* ok = new TRefusing(gone, true);
    EXPECT_EQ(app.validView(ok), ok);
    EXPECT_FALSE(gone);
    // Low memory refuses even a view that calls itself valid, and destroys it. From the next call
    // on ok points to a destroyed object, so only the flag is read.
    app.low = true;
    EXPECT_EQ(app.validView(ok), nullptr);
    EXPECT_TRUE(gone);
    EXPECT_EQ(app.validView(nullptr), nullptr);
}

// A test screen that logs, in order, the frames and cursor places it gets.
struct TCallOrderScreen : TTestScreen {
    using TTestScreen::TTestScreen;
    void show(const std::vector<TScreenCell>& frame) override {
        calls += 'F';
        TTestScreen::show(frame);
    }
    void setCursor(TPoint where, bool visible, bool block) override {
        calls += 'C';
        TTestScreen::setCursor(where, visible, block);
    }
    std::string calls;
};

// Typed-ahead keys are all handled before the screen is drawn again: the
// text is drawn once, not once a character. The cursor reaches the screen
// before the frame, so that a terminal gets both in one update.
TEST(ProgramScreen, TypedAheadTextIsDrawnOnceWithTheCursorFirst) {
    for (bool typedAhead : {false, true}) {
        TCallOrderScreen screen(40, 12);
        TProgram app(screen, deskTopOnly());
        auto* line = new TInputLine(TRect(2, 2, 30, 3), 20);
        app.deskTop->insert(line);
        app.flushScreen();
        // Forgets the first full drawing, so the log holds just what typing causes.
        screen.calls.clear();
        if (typedAhead) screen.reportPendingInput();
        screen.text("hello");
        EXPECT_THROW(app.run(), TInputExhausted);
        EXPECT_EQ(screen.region(3, 3, 8, 4), "hello") << typedAhead;
        // C stands for a cursor call and F for a frame. Five letters handled one at a time give
        // five pairs; handled together they give one.
        EXPECT_EQ(screen.calls, typedAhead ? "CF" : "CFCFCFCFCF") << typedAhead;
    }
}

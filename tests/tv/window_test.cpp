/*
 * Drives a window through a TestProgram: mouse and command events are queued on its screen,
 * runToEnd works them off, and the tests then look at the window's bounds or the drawn text.
 * Window bounds count from the desktop, which starts one row down the screen, so makeGlobal
 * converts positions for the mouse.
 */
#include "tv/window.h"

#include <gtest/gtest.h>

#include "core_fixtures.h"
#include "tv/frame.h"
#include "tv/scroll_bar.h"

namespace {

// The callback captures this, so an object must stay where it was built.
struct OneWindow {
    explicit OneWindow(short number = 1) : p(40, 12) {
        window = new TWindow(TRect(2, 1, 26, 7), "Notes", number);
        p.app->deskTop->insert(window);
        p.app->deskTop->onRemove = [this](TView* v) { removed = v; };
    }
    TestProgram p;
    TWindow* window;
    TView* removed = nullptr;
};

} // namespace

TEST(Window, TheCloseBoxDestroysAWindowAndTellsTheDesktop) {
    OneWindow w;
    w.p.screen.click(w.window->makeGlobal({3, 0}).x, w.window->makeGlobal({3, 0}).y);
    w.p.runToEnd();
    EXPECT_EQ(w.removed, w.window);
    EXPECT_FALSE(w.p.app->deskTop->contains(w.window));
    std::string background;
    // The character takes several bytes in UTF-8, so a string of 40 cells is built by appending.
    for (int i = 0; i < 40; ++i)
        background += "░";
    // Screen row 2 held the window's title line.
    EXPECT_EQ(w.p.screen.row(2), background);
}

TEST(Window, DraggingTheTitleLineMovesTheWindow) {
    OneWindow w;
    const TPoint title = w.window->makeGlobal({10, 0});
    w.p.screen.mouse(evMouseDown, title.x, title.y)
        .mouse(evMouseMove, title.x + 5, title.y + 2)
        .mouse(evMouseUp, title.x + 5, title.y + 2, 0);
    w.p.runToEnd();
    // Both corners move by the drag of 5 columns and 2 rows.
    EXPECT_EQ(w.window->getBounds(), TRect(7, 3, 31, 9));
    // The title line stays on the desktop.
    w.p.screen.mouse(evMouseDown, title.x + 5, title.y + 2)
        .mouse(evMouseMove, title.x + 5, 0)
        .mouse(evMouseUp, title.x + 5, 0, 0);
    w.p.runToEnd();
    EXPECT_EQ(w.window->origin.y, 0);
}

TEST(Window, ZoomFillsTheDesktopAndGoesBack) {
    OneWindow w;
    w.p.screen.command(cmZoom);
    w.p.runToEnd();
    EXPECT_EQ(w.window->getBounds(), w.p.app->deskTop->getExtent());
    w.p.screen.command(cmZoom);
    w.p.runToEnd();
    EXPECT_EQ(w.window->getBounds(), TRect(2, 1, 26, 7));
}

TEST(Window, OnlyNumbersOneToNineAreShown) {
    for (short number : {short{0}, short{3}, short{9}, short{10}}) {
        OneWindow w(number);
        w.p.app->flushScreen();
        // The title line alone: desktop row 1 is screen row 2.
        const std::string top = w.p.screen.region(2, 2, 26, 3);
        const bool shown = number >= 1 && number <= 9;
        EXPECT_EQ(top.find(std::to_string(number)) != std::string::npos, shown) << top;
    }
}

TEST(Window, StandardScrollBarsLieOnTheFrame) {
    OneWindow w;
    TScrollBar* v = w.window->standardScrollBar(sbVertical | sbHandleKeyboard);
    TScrollBar* h = w.window->standardScrollBar(sbHorizontal);
    // The window is 24 by 6, so the bars lie on its last column, 23, and last row, 5, clear of the
    // corners. At 30 by 8 below, these become 29 and 7.
    EXPECT_EQ(v->getBounds(), TRect(23, 1, 24, 5));
    EXPECT_EQ(h->getBounds(), TRect(2, 5, 22, 6));
    EXPECT_TRUE(v->handleKeyboard);
    EXPECT_NE(v->options & ofPostProcess, 0);
    EXPECT_FALSE(h->handleKeyboard);
    // They follow the window's size.
    w.window->locate(TRect(2, 1, 32, 9));
    EXPECT_EQ(v->getBounds(), TRect(29, 1, 30, 7));
    EXPECT_EQ(h->getBounds(), TRect(2, 7, 28, 8));
}

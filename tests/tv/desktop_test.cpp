#include "tv/desktop.h"

#include <gtest/gtest.h>

#include "tests/tv/core_fixtures.h"
#include "tv/window.h"

namespace {

// On an 80x24 terminal the desktop has 22 rows: a view that would reach
// past the last one is moved up just enough, every other stays as given.
TEST(DeskTop, AViewReachingPastTheLastRowIsMovedUpJustEnough) {
    struct Case {
        TRect bounds, placed;
    };
    for (const Case& c : {
             Case{TRect(1, 1, 79, 23), TRect(1, 0, 79, 22)},   // one row too low
             Case{TRect(1, 1, 80, 22), TRect(1, 1, 80, 22)},   // ends on the last row
             Case{TRect(14, 2, 66, 22), TRect(14, 2, 66, 22)}, // fits
             Case{TRect(5, 20, 30, 25), TRect(5, 17, 30, 22)}, // three rows too low
             Case{TRect(0, 3, 80, 30), TRect(0, 0, 80, 27)}, // taller than the desktop: at the top
         }) {
        TestProgram p(80, 24);
        ASSERT_EQ(p.app->deskTop->size.y, 22);
        auto* window = new TWindow(c.bounds, "W", 0);
        p.app->deskTop->insert(window);
        EXPECT_EQ(window->getBounds(), c.placed) << c.bounds.a.y << ".." << c.bounds.b.y;
    }
}

// Windows follow a resize by their grow mode; a dialog keeps its bounds,
// unless they would reach past the shrunk desktop.
TEST(DeskTop, WhenTheTerminalShrinksADialogReachingPastTheLastRowMovesUp) {
    TestProgram p(80, 50);
    auto* low = new TDialog(TRect(1, 30, 79, 45), "Low");
    auto* high = new TDialog(TRect(2, 1, 40, 10), "High");
    p.app->deskTop->insert(low);
    p.app->deskTop->insert(high);
    p.screen.resizeTo(80, 24);
    p.runToEnd();
    EXPECT_EQ(low->getBounds(), TRect(1, 7, 79, 22));
    EXPECT_EQ(high->getBounds(), TRect(2, 1, 40, 10));
}
} // namespace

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

} // namespace

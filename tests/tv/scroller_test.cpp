/*
 * Tests scroll bars and a scroller together, in a dialog whose grid is larger than the part it
 * shows. Keys, clicks and the wheel change a bar's value, the bar broadcasts the change within the
 * dialog, and the grid takes its new offset from the bars and redraws. scrollTo() is the way in
 * from the grid's side. A limit of 30 x 20 seen through 18 x 6 cells leaves offsets of 0 to 12
 * across and 0 to 14 down, and most expected values follow from that.
 */
#include "tv/scroller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "control_fixtures.h"
#include "tv/keys.h"
#include "tv/scroll_bar.h"
#include "tv/streams.h"

namespace {

// Shows rows "r00 abcdefghijklmnopqrstuvwxyz", "r01 ..." of a 30 x 20 area.
class TGrid : public TScroller {
  public:
    using TScroller::TScroller;
    void draw() override {
        for (int y = 0; y < size.y; ++y) {
            const int row = delta.y + y;
            std::string line =
                (row < 10 ? "r0" : "r") + std::to_string(row) + " abcdefghijklmnopqrstuvwxyz";
            // substr() throws when it starts beyond the end of the string, so an offset at or past
            // the end gives an empty row instead.
            line = delta.x < static_cast<int>(line.size())
                       ? line.substr(static_cast<std::size_t>(delta.x))
                       : "";
            // Pads or cuts to the exact width, so no cell keeps what was drawn there before
            // scrolling.
            line.resize(static_cast<std::size_t>(size.x), ' ');
            writeStr(0, y, line, 1);
        }
    }
};

// A 20 x 8 dialog: the grid fills its interior, its bars lie on the frame.
struct GridDialog : DialogRun {
    GridDialog() : DialogRun(TRect(0, 0, 20, 8)) {
        vBar = dialog->standardScrollBar(sbVertical | sbHandleKeyboard);
        hBar = dialog->standardScrollBar(sbHorizontal | sbHandleKeyboard);
        grid = add(new TGrid(TRect(1, 1, 19, 7), hBar, vBar));
        grid->setLimit(30, 20);
        probe = add(new TProbe(TRect(0, 0, 1, 1), 'p'));
        probe->options &= static_cast<ushort>(~ofSelectable);
        grid->focus();
    }
    int barChanges() const {
        return static_cast<int>(
            std::count(probe->broadcasts.begin(), probe->broadcasts.end(), cmScrollBarChanged));
    }
    TScrollBar* vBar;
    TScrollBar* hBar;
    TGrid* grid;
    TProbe* probe;
};

} // namespace

TEST(ScrollBar, SetParamsClampsAndTellsTheOwnerOfChanges) {
    GridDialog d;
    EXPECT_EQ(d.vBar->maxVal, 14); // 20 rows, 6 shown
    // A page is one row less than the six shown, so one row stays in sight.
    EXPECT_EQ(d.vBar->pgStep, 5);
    EXPECT_EQ(d.hBar->maxVal, 12);
    d.vBar->setValue(99);
    EXPECT_EQ(d.vBar->value, 14);
    EXPECT_EQ(d.barChanges(), 1);
    d.vBar->setValue(14);             // no change, no message
    // The minimum is 5 and the maximum 2, so the maximum is raised to 5 and the value 3 is brought
    // up to it. That moves the value from 14 to 5, hence the second message.
    d.vBar->setParams(3, 5, 2, 1, 1); // max below min: the range is just min
    EXPECT_EQ(d.vBar->value, 5);
    EXPECT_EQ(d.vBar->maxVal, 5);
    EXPECT_EQ(d.barChanges(), 2);
}

TEST(ScrollBar, MouseSteps) {
    struct Case {
        const char* name;
        int x, y; // in the dialog
        int v, h;
    };
    // The vertical bar is column 19, rows 1 to 6; the horizontal row 7, columns 2 to 17.
    const std::vector<Case> cases = {
        {"down arrow", 19, 6, 1, 0},
        {"page below the thumb", 19, 4, 5, 0},
        {"right arrow", 17, 7, 0, 1},
        {"page right, up to the end", 10, 7, 0, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case, so both bars start at 0. The thumb is then next to the first
        // arrow, in row 2 or column 3.
        GridDialog d;
        d.click(c.x, c.y);
        d.run();
        EXPECT_EQ(d.vBar->value, c.v);
        EXPECT_EQ(d.hBar->value, c.h);
    }
}

TEST(ScrollBar, ThumbDragAndWheel) {
    GridDialog d;
    // at() turns a position in the dialog into one on the screen, which is what mouse events
    // carry.
    const TPoint thumb = d.at(19, 2), bottom = d.at(19, 5);
    d.screen()
        .mouse(evMouseDown, thumb.x, thumb.y)
        .mouse(evMouseMove, bottom.x, bottom.y)
        .mouse(evMouseUp, bottom.x, bottom.y, 0);
    d.run();
    EXPECT_EQ(d.vBar->value, 14); // the last cell before the arrow: the end
    EXPECT_EQ(d.region(19, 1, 20, 7), "▲\n▒\n▒\n▒\n■\n▼");

    // The pointer is over the grid and not on the bar, yet the bar moves: one notch up takes three
    // off 14.
    d.screen().wheel(d.at(5, 3).x, d.at(5, 3).y, true);
    d.run();
    EXPECT_EQ(d.vBar->value, 11);
}

TEST(ScrollBar, KeysLeftByTheFocusedView) {
    GridDialog d;
    // Down gives 1, Page Down 6 and Ctrl-Page Down the end, 14. Right goes to the other bar.
    d.screen().key(kbDown).key(kbPgDn).key(kbRight).key(kbCtrlPgDn);
    d.run();
    EXPECT_EQ(d.vBar->value, 14);
    EXPECT_EQ(d.hBar->value, 1);
    d.screen().key(kbCtrlPgUp).key(kbPgDn);
    d.run();
    EXPECT_EQ(d.vBar->value, 5);
}

TEST(Scroller, FollowsItsBars) {
    GridDialog d;
    d.run();
    EXPECT_EQ(d.region(1, 1, 19, 3), "r00 abcdefghijklmn\nr01 abcdefghijklmn");
    d.vBar->setValue(3);
    d.hBar->setValue(4);
    d.run();
    // Four columns across skip the "r03 " in front, so the rows show the first 18 letters of the
    // alphabet and look alike.
    EXPECT_EQ(d.grid->delta, (TPoint{4, 3}));
    EXPECT_EQ(d.region(1, 1, 19, 2), "abcdefghijklmnopqr");
    EXPECT_EQ(d.region(1, 6, 19, 7), "abcdefghijklmnopqr");
    // The last offset down: the sixth row shown is 14 + 5 = 19, the last of the 20.
    d.grid->scrollTo(0, 14);
    d.run();
    EXPECT_EQ(d.region(1, 6, 19, 7), "r19 abcdefghijklmn");
}

TEST(Scroller, StreamFormKeepsDeltaAndLimit) {
    GridDialog d;
    d.grid->scrollTo(2, 5);
    opstream os;
    d.grid->write(os);
    // Built with another size and without bars, so the values checked below must come from the
    // stream.
    TGrid back(TRect(0, 0, 1, 1), nullptr, nullptr);
    ipstream is(os.data());
    back.read(is);
    EXPECT_TRUE(is.good());
    EXPECT_EQ(back.delta, (TPoint{2, 5}));
    EXPECT_EQ(back.limit, (TPoint{30, 20}));
    EXPECT_EQ(back.size, (TPoint{18, 6}));
}

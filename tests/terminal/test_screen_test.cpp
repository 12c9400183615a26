/*
 * Checks a scripted screen that stands in for a terminal. Calls such as key, text, click and
 * command queue events, and getEvent takes them one at a time in the order they were queued. Once
 * the queue is empty, getEvent returns false for one idle pass and then throws TInputExhausted. A
 * resize waits in the same queue, while show hands over a whole frame that text, row and region
 * read back as strings.
 */
#include "terminal/test_screen.h"

#include <gtest/gtest.h>

#include "tv/commands.h"
#include "tv/keys.h"

TEST(TestScreen, EachWaitGetsOneIdlePassBeforeTheScriptEnds) {
    TTestScreen s(20, 5);
    s.key(kbEnter);
    TEvent e;
    ASSERT_TRUE(s.getEvent(e, 1000));
    EXPECT_EQ(e.keyDown.keyCode, kbEnter);
    EXPECT_FALSE(s.getEvent(e, 1000)); // the idle pass
    EXPECT_EQ(s.idlePasses(), 1);
    EXPECT_THROW(s.getEvent(e, 1000), TInputExhausted);
    // A new run waits again: one more idle pass, then the end.
    EXPECT_FALSE(s.getEvent(e, 1000));
    EXPECT_EQ(s.idlePasses(), 2);
    EXPECT_THROW(s.getEvent(e, 1000), TInputExhausted);
}

TEST(TestScreen, ScriptedEventsComeInOrder) {
    TTestScreen s(20, 5);
    s.text("a\x82").click(3, 4, true).wheel(1, 1, false).command(cmOK);
    TEvent e;
    ASSERT_TRUE(s.getEvent(e, 0));
    EXPECT_EQ(e.keyDown.keyCode, 'a');
    ASSERT_TRUE(s.getEvent(e, 0));
    EXPECT_EQ(e.keyDown.keyCode, 0x82); // CP437 byte, scan code 0
    ASSERT_TRUE(s.getEvent(e, 0));
    EXPECT_EQ(e.what, evMouseDown);
    EXPECT_EQ(e.mouse.where, (TPoint{3, 4}));
    EXPECT_EQ(e.mouse.eventFlags, meDoubleClick);
    ASSERT_TRUE(s.getEvent(e, 0));
    EXPECT_EQ(e.what, evMouseUp);
    ASSERT_TRUE(s.getEvent(e, 0));
    EXPECT_EQ(e.what, evMouseWheel);
    EXPECT_EQ(e.mouse.wheel, mwDown);
    ASSERT_TRUE(s.getEvent(e, 0));
    EXPECT_EQ(e.what, evCommand);
    EXPECT_EQ(e.message.command, cmOK);
    EXPECT_EQ(s.pending(), 0u);
}

TEST(TestScreen, ResizeTakesEffectWhenReachedAndIsReportedOnce) {
    TTestScreen s(20, 5);
    s.key(kbEsc).resizeTo(30, 8);
    TEvent e;
    s.getEvent(e, 0);
    EXPECT_EQ(s.size(), (TPoint{20, 5}));
    EXPECT_FALSE(s.resized());
    s.getEvent(e, 0);
    EXPECT_EQ(s.size(), (TPoint{30, 8}));
    EXPECT_TRUE(s.resized());
    EXPECT_FALSE(s.resized());

    // No getEvent is needed here: requestRows changes the height at once, keeps the width of 30
    // and raises the resized flag again.
    s.requestRows(50);
    EXPECT_EQ(s.requestedRows(), 50);
    EXPECT_EQ(s.size(), (TPoint{30, 50}));
    EXPECT_TRUE(s.resized());
}

TEST(TestScreen, TextCutsTrailingBlanksAndMapsGlyphs) {
    TTestScreen s(6, 3);
    std::vector<TScreenCell> frame(18);
    const char* rows[] = {"\xC9\xCD\xBB   ", " ab  ", "      "};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            frame[static_cast<std::size_t>(y * 6 + x)].ch =
                static_cast<uchar>(rows[y][x] ? rows[y][x] : ' ');
    // Cell 7 of a frame 6 wide is 1 * 6 + 1, so column 1 of row 1, the 'a'.
    frame[7].attr = 0x1E;
    s.show(frame);
    // text drops the blanks at the end of each row and the blank last row, while row keeps its
    // full width of 6.
    EXPECT_EQ(s.text(), "╔═╗\n ab\n");
    EXPECT_EQ(s.row(1), " ab   ");
    EXPECT_EQ(s.region(1, 0, 3, 2), "═╗\nab");
    EXPECT_EQ(s.attrAt(1, 1), 0x1E);
    EXPECT_EQ(s.charAt(9, 9), 0); // outside
}

#include "tv/button.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "control_fixtures.h"
#include "tv/cluster.h"
#include "tv/input_line.h"
#include "tv/keys.h"

namespace {

// "~Y~es" (default) and "~N~o" under an input line and a check box.
struct ButtonDialog : DialogRun {
    ButtonDialog() {
        line = add(new TInputLine(TRect(3, 2, 20, 3), 20));
        boxes = add(new TCheckBoxes(TRect(3, 4, 20, 5), {"~B~ox"}));
        yes = add(new TButton(TRect(3, 8, 13, 10), "~Y~es", cmYes, bfDefault));
        no = add(new TButton(TRect(15, 8, 25, 10), "~N~o", cmNo, bfNormal));
    }
    TInputLine* line;
    TCheckBoxes* boxes;
    TButton* yes;
    TButton* no;
};

enum Focus { onLine, onBoxes, onNo };

struct PressCase {
    const char* name;
    Focus focus;
    std::vector<ushort> keys;
    ushort result; // 0: nothing pressed
};

} // namespace

TEST(Button, DrawsFaceWithShadowInItsColours) {
    ButtonDialog d;
    d.run();
    // The line has the focus: "Yes" is the default, "No" a normal button.
    EXPECT_EQ(d.region(3, 8, 26, 10), "   Yes   ▄     No    ▄\n"
                                      " ▀▀▀▀▀▀▀▀▀   ▀▀▀▀▀▀▀▀▀");
    EXPECT_EQ(d.attr(4, 8), 0x21);  // default
    EXPECT_EQ(d.attr(6, 8), 0x20);  // its hot key
    EXPECT_EQ(d.attr(16, 8), 0x20); // normal
    EXPECT_EQ(d.attr(12, 8), 0x70); // the shadow, in the dialog's gray
}

TEST(Button, FocusedButtonIsSelectedAndTakesTheDefault) {
    ButtonDialog d;
    d.no->focus();
    d.run();
    EXPECT_EQ(d.attr(16, 8), 0x1F); // selected
    EXPECT_EQ(d.attr(4, 8), 0x20);  // "Yes" gave up the default look
    d.line->focus();
    d.run();
    EXPECT_EQ(d.attr(4, 8), 0x21); // and takes it back when a field has the focus
}

TEST(Button, TheHiddenCursorStandsOnTheFocusedButtonsTitle) {
    ButtonDialog d;
    d.no->focus();
    d.run();
    EXPECT_EQ(d.screen().cursorPos(), d.at(18, 8));
    EXPECT_FALSE(d.screen().cursorVisible());
}

TEST(Button, IsPressedByKeys) {
    const std::vector<PressCase> cases = {
        {"Space on the focused button", onNo, {kbSpace}, cmNo},
        {"Enter on a focused normal button", onNo, {kbEnter}, cmNo},
        {"Enter elsewhere presses the default", onLine, {kbEnter}, cmYes},
        {"Alt hot key from a text field", onLine, {kbAltN}, cmNo},
        {"plain hot letter from a non-text view", onBoxes, {'n'}, cmNo},
        {"plain hot letter of the focused button", onNo, {'N'}, cmNo},
        {"plain letter in a text field is text", onLine, {'n'}, 0},
        {"Space on another view is no press", onBoxes, {kbSpace}, 0},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonDialog d;
        TView* focus[] = {d.line, d.boxes, d.no};
        focus[c.focus]->focus();
        for (ushort k : c.keys)
            d.screen().key(k);
        EXPECT_EQ(d.run(), c.result);
    }
}

TEST(Button, ClickPressesWhenReleasedOnTheButton) {
    ButtonDialog d;
    d.click(17, 8);
    EXPECT_EQ(d.run(), cmNo);

    ButtonDialog away; // pressed on "No", let go outside it
    const TPoint down = away.at(17, 8), up = away.at(30, 3);
    away.screen()
        .mouse(evMouseDown, down.x, down.y)
        .mouse(evMouseMove, up.x, up.y)
        .mouse(evMouseUp, up.x, up.y, 0);
    EXPECT_EQ(away.run(), 0);
}

TEST(Button, GreyAndInertWhileItsCommandIsDisabled) {
    ButtonDialog d;
    d.p.app->disableCommand(cmNo);
    d.screen().key(kbAltN).key('n');
    d.click(17, 8);
    EXPECT_EQ(d.run(), 0);
    EXPECT_EQ(d.attr(17, 8), 0x78);
    EXPECT_EQ(d.line->text(), "n"); // the letter went to the line, nothing was pressed

    d.screen().key(kbShiftTab).key(kbSpace); // backwards from the line, past "No" to "Yes"
    EXPECT_EQ(d.run(), cmYes);

    d.p.app->enableCommand(cmNo);
    d.screen().key(kbAltN);
    EXPECT_EQ(d.run(), cmNo);
    EXPECT_EQ(d.attr(17, 8), 0x20);
}

TEST(Button, BroadcastButtonTellsItsOwner) {
    DialogRun d;
    auto* probe = d.add(new TProbe(TRect(1, 1, 2, 2), 'p'));
    d.add(new TButton(TRect(3, 8, 13, 10), "~G~o", 300, bfBroadcast));
    d.screen().key(kbAltG);
    d.run();
    EXPECT_EQ(std::count(probe->broadcasts.begin(), probe->broadcasts.end(), 300), 1);
}

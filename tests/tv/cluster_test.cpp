/*
 * Runs check boxes and radio buttons in a real dialog on an in-memory screen. Tests queue keys or
 * clicks first, call run() to feed them to the dialog until the script is used up, then read
 * values, text or colours. The dialog outlives a run, so values and the selected item carry over
 * to the next run in the same test.
 */
#include "tv/cluster.h"

#include <gtest/gtest.h>

#include <cstring>

#include "control_fixtures.h"
#include "tv/button.h"
#include "tv/input_line.h"
#include "tv/keys.h"

namespace {

// The order of insertion matters: the boxes come first and so have the focus when a run starts,
// which the key scripts rely on.
struct ClusterDialog : DialogRun {
    ClusterDialog() {
        boxes = add(new TCheckBoxes(TRect(2, 1, 30, 4), {"~P~rivate", "~S~ecret", "~H~idden"}));
        radios = add(new TRadioButtons(TRect(2, 5, 30, 7), {"~Y~es/No", "S~e~lection"}));
        line = add(new TInputLine(TRect(2, 8, 20, 9), 10));
        button = add(new TButton(TRect(2, 9, 12, 11), "O~K~", cmOK, bfDefault));
    }
    TCheckBoxes* boxes;
    TRadioButtons* radios;
    TInputLine* line;
    TButton* button;
};

ushort valueOf(TCluster* c) {
    // Starts at 0xFFFF, which no test expects, so a getData that wrote nothing could not pass for
    // an empty cluster.
    ushort v = 0xFFFF;
    c->getData(&v);
    return v;
}

} // namespace

TEST(Cluster, DrawsMarksFromTheValue) {
    ClusterDialog d;
    // Check boxes hold one bit per item, so 0b101 marks items 0 and 2; radio buttons hold the
    // index of the chosen item.
    const ushort boxes = 0b101, radio = 1;
    d.boxes->setData(&boxes);
    d.radios->setData(&radio);
    d.run();
    EXPECT_EQ(d.region(2, 1, 30, 7), " [X] Private\n"
                                     " [ ] Secret\n"
                                     " [X] Hidden\n"
                                     "\n"
                                     " ( ) Yes/No\n"
                                     " (•) Selection");
    EXPECT_EQ(d.attr(3, 1), 0x20); // the focused item of the focused cluster
    EXPECT_EQ(d.attr(3, 2), 0x30);
    EXPECT_EQ(d.attr(7, 2), 0x31); // hot key
    EXPECT_EQ(d.screen().cursorPos(), d.at(4, 1));
}

TEST(Cluster, KeysMoveAndPress) {
    ClusterDialog d;
    d.screen().key(kbSpace).key(kbDown).key(kbDown).key(kbSpace).key(kbDown).key(kbSpace);
    d.run();
    EXPECT_EQ(valueOf(d.boxes), 0b100); // 0 on, 2 on, then 0 off after wrapping round
    EXPECT_EQ(d.boxes->sel, 0);

    d.radios->focus();
    d.screen().key(kbDown); // moving chooses
    d.run();
    EXPECT_EQ(valueOf(d.radios), 1);
    d.screen().key(kbUp);
    d.run();
    EXPECT_EQ(valueOf(d.radios), 0);
    EXPECT_EQ(d.screen().cursorPos(), d.at(4, 5));
}

TEST(Cluster, HotKeysFocusAndPressTheirItem) {
    struct Case {
        const char* name;
        bool focusLine; // else the button
        ushort key;
        ushort boxes, radio;
        const char* lineText;
    };
    const std::vector<Case> cases = {
        {"Alt works from a text field", true, kbAltS, 0b010, 0, ""},
        {"a plain letter from a button", false, 'h', 0b100, 0, ""},
        {"a plain letter in a text field is text", true, 'h', 0, 0, "h"},
        {"radio item by its letter", false, 'e', 0, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClusterDialog d;
        if (c.focusLine)
            d.line->focus();
        else
            d.button->focus();
        d.screen().key(c.key);
        d.run();
        EXPECT_EQ(valueOf(d.boxes), c.boxes);
        EXPECT_EQ(valueOf(d.radios), c.radio);
        EXPECT_EQ(d.line->text(), c.lineText);
    }
}

TEST(Cluster, ClickPressesTheItemClicked) {
    ClusterDialog d;
    // The row picks the item: 3 less the boxes' top row 1 is item 2, bit 0b100; 6 less 5 is radio
    // item 1.
    d.click(8, 3).click(4, 6);
    d.run();
    EXPECT_EQ(valueOf(d.boxes), 0b100);
    EXPECT_EQ(valueOf(d.radios), 1);
    EXPECT_EQ(d.dialog->current, d.radios);
}

TEST(Cluster, AnItemOutsideTheEnableMaskIsGreyAndCannotBePressed) {
    ClusterDialog d;
    const ushort boxes = 0b010;
    d.boxes->setData(&boxes);
    // Secret is already set and must stay so. The first Down still stops on it: were it skipped,
    // the second would wrap to Private and Space would set bit 0 as well.
    d.boxes->enableMask = ~0b010u;
    // Space on it, its hot key, a click on it; then the item below still works.
    d.screen().key(kbDown).key(kbSpace).key(kbAltS);
    d.click(8, 2);
    d.screen().key(kbDown).key(kbSpace);
    d.run();
    EXPECT_EQ(valueOf(d.boxes), 0b110);
    EXPECT_EQ(d.region(2, 2, 30, 3), " [X] Secret");
    EXPECT_EQ(d.attr(3, 2), 0x38); // grey, also with the focus elsewhere
}

TEST(Cluster, ItemsBeyondTheHeightGoIntoColumns) {
    DialogRun d;
    auto* boxes =
        d.add(new TCheckBoxes(TRect(1, 1, 30, 3), {"One", "Two", "Three", "Four", "Five"}));
    // Two rows give the columns One/Two, Three/Four and Five, so Right adds 2 to the index: 0, 2,
    // 4. Space sets bit 4, then bit 2 after Left.
    d.screen().key(kbRight).key(kbRight).key(kbSpace).key(kbLeft).key(kbSpace);
    d.run();
    EXPECT_EQ(d.region(1, 1, 30, 3), " [ ] One  [X] Three  [X] Five\n"
                                     " [ ] Two  [ ] Four");
    EXPECT_EQ(valueOf(boxes), 0b10100);
    d.click(10, 2); // "Four"
    d.run();
    EXPECT_EQ(valueOf(boxes), 0b11100);
}

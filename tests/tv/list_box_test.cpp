/*
 * Tests the list box together with its scroll bar, over a collection of eight names of which five
 * fit in view. Keys, clicks and wheel turns are queued and then played by run(); afterwards the
 * list's focused row and top row are compared with the bar's value, which must agree whichever of
 * the two was moved. A probe in the same dialog logs broadcasts, and so shows when a row was
 * selected and not merely focused. The data record and an empty or null collection are tested by
 * direct calls.
 */
#include "tv/list_viewer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "control_fixtures.h"
#include "tv/button.h"
#include "tv/keys.h"
#include "tv/scroll_bar.h"

namespace {

// Eight names in a list of five rows with the dialog's scroll bar.
struct ListDialog : DialogRun {
    // The list is given a pointer to names, not a copy: atPut on names shows up in the drawn rows,
    // and getData hands the same pointer back.
    ListDialog() : names(10, 5) {
        for (const char* n :
             {"Adams", "Baker", "Brown", "Clark", "Davis", "Evans", "Green", "Hall"})
            names.insert(n);
        bar = dialog->standardScrollBar(sbVertical | sbHandleKeyboard);
        list = add(new TListBox(TRect(1, 1, 12, 6), 1, bar));
        list->newList(&names);
        probe = add(new TProbe(TRect(30, 1, 31, 2), 'p'));
        ok = add(new TButton(TRect(2, 8, 12, 10), "O~K~", cmOK, bfDefault));
    }
    // Counts over the whole life of the dialog, since the probe's log is not cleared between runs.
    int selections() const {
        return static_cast<int>(
            std::count(probe->broadcasts.begin(), probe->broadcasts.end(), cmListItemSelected));
    }
    TStringCollection names;
    TScrollBar* bar;
    TListBox* list;
    TProbe* probe;
    TButton* ok;
};

} // namespace

TEST(ListBox, ShowsRowsFromColumnOneWithTheFocusedRowHighlighted) {
    ListDialog d;
    d.names.atPut(0, "Adams-Worthington"); // longer than the list is wide
    d.run();
    // The list is 11 columns wide and its first column stays blank, so 10 characters of the long
    // name fit. The region reaches one column past the list to show that nothing spills over.
    EXPECT_EQ(d.region(1, 1, 13, 6), " Adams-Wort\n"
                                     " Baker\n"
                                     " Brown\n"
                                     " Clark\n"
                                     " Davis");
    EXPECT_EQ(d.attr(3, 1), 0x20); // focused row of the focused list
    EXPECT_EQ(d.attr(3, 2), 0x30);
    EXPECT_EQ(d.region(39, 1, 40, 11), "▲\n■\n▒\n▒\n▒\n▒\n▒\n▒\n▒\n▼");

    d.ok->focus();
    d.run();
    EXPECT_EQ(d.attr(3, 1), 0x31); // the list is not focused: "selected" colour
}

TEST(ListBox, TheHiddenCursorStandsOnTheFocusedRow) {
    ListDialog d;
    d.screen().key(kbDown).key(kbDown);
    d.run();
    // The list begins at column 1 and its text one further on, hence 2; row 3 is the list's top
    // row 1 plus the focused index 2.
    EXPECT_EQ(d.screen().cursorPos(), d.at(2, 3)); // Brown
    EXPECT_FALSE(d.screen().cursorVisible());
}

TEST(ListBox, KeysMoveTheFocus) {
    struct Case {
        const char* name;
        std::vector<ushort> keys;
        int focused, top;
    };
    // A list of five rows scrolls just enough to keep the focus in view: six Downs focus row 6, so
    // the top is 6 - 4 = 2, and PgDn from 0 to 5 gives a top of 1. A letter search starts after
    // the focused row, so the first b finds Baker (1) and the second Brown (2).
    const std::vector<Case> cases = {
        {"Down", {kbDown, kbDown}, 2, 0},
        {"Up stops at the first", {kbUp}, 0, 0},
        {"Down scrolls past the last row", {kbDown, kbDown, kbDown, kbDown, kbDown, kbDown}, 6, 2},
        {"End and Home", {kbEnd, kbHome}, 0, 0},
        {"End", {kbEnd}, 7, 3},
        {"Down after End stays on the last row", {kbEnd, kbDown, kbDown}, 7, 3},
        {"PgDn goes a page", {kbPgDn}, 5, 1},
        {"Ctrl-PgDn and Ctrl-PgUp", {kbCtrlPgDn, kbCtrlPgUp}, 0, 0},
        {"a letter finds the next row that begins with it", {'b', 'b'}, 2, 0},
        {"a letter in either case, round the end", {kbEnd, 'A'}, 0, 0},
        {"a letter no row begins with stays", {'z'}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListDialog d;
        for (ushort k : c.keys)
            d.screen().key(k);
        EXPECT_EQ(d.run(), 0); // the list took the letters: "O~K~" was not pressed
        EXPECT_EQ(d.list->focused, c.focused);
        EXPECT_EQ(d.list->topItem, c.top);
        EXPECT_EQ(d.bar->value, c.focused); // the bar follows
    }
}

TEST(ListBox, ClickFocusesARowAndDoubleClickSelectsIt) {
    ListDialog d;
    // Screen row 3 less the list's top row 1 is index 2. A single click moves the focus only; the
    // broadcast comes with the double click.
    d.click(4, 3);
    d.run();
    EXPECT_EQ(d.list->focused, 2);
    EXPECT_EQ(d.selections(), 0);
    d.click(4, 4, true);
    d.run();
    EXPECT_EQ(d.list->focused, 3);
    EXPECT_EQ(d.selections(), 1);
}

TEST(ListBox, TheScrollBarMovesTheFocus) {
    ListDialog d;
    d.click(39, 10).click(39, 10); // the down arrow, twice
    d.run();
    EXPECT_EQ(d.list->focused, 2);
    // One wheel step moves the focus three rows, from 2 to 5, and the top row follows to 1 to keep
    // it in view.
    d.screen().wheel(d.at(5, 2).x, d.at(5, 2).y, false);
    d.run();
    EXPECT_EQ(d.list->focused, 5);
    EXPECT_EQ(d.list->topItem, 1);
    EXPECT_EQ(d.bar->value, 5);
}

TEST(ListBox, DataRecordHoldsTheListAndTheFocusedRow) {
    ListDialog d;
    TListBoxRec rec{&d.names, 6};
    d.list->setData(&rec);
    EXPECT_EQ(d.list->focused, 6);
    TListBoxRec out;
    d.list->getData(&out);
    EXPECT_EQ(out.items, &d.names);
    EXPECT_EQ(out.selection, 6);

    // The last index of eight names is 7, so the stored row is limited to what the list really
    // holds.
    rec.selection = 200; // beyond the list: its last row
    d.list->setData(&rec);
    EXPECT_EQ(d.list->focused, 7);
}

TEST(ListBox, AnEmptyListIsSafe) {
    ListDialog d;
    // With no rows, Down, End, a letter, Space and a double click must all leave the list as it is
    // and select nothing.
    TStringCollection none(5, 5);
    d.list->newList(&none);
    d.screen().key(kbDown).key(kbEnd).key('a').key(kbSpace);
    d.click(4, 3, true);
    d.run();
    EXPECT_EQ(d.region(1, 1, 13, 3), " <empty>\n");
    EXPECT_EQ(d.selections(), 0);
    // Starts at 9 so that the 0 read back must have been written by getData.
    TListBoxRec out{nullptr, 9};
    d.list->getData(&out);
    EXPECT_EQ(out.selection, 0);
    d.list->newList(nullptr);
    EXPECT_EQ(d.list->getText(0, 10), "");
}

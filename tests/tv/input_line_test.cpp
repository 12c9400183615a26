/*
 * Tests the single-line editor by running a dialog on scripted keys and clicks, then reading the
 * line's text, cursor and screen cells. Input is queued on the dialog's screen first and takes
 * effect in run(), which can be called again with more input to continue with the same dialog.
 * Direct calls to setText, setData and getData cover the length limit and the data record without
 * any keys. A subclass at the end shows that a typed character can be changed before the line sees
 * it.
 */
#include "tv/input_line.h"

#include <gtest/gtest.h>

#include <cstring>

#include "control_fixtures.h"
#include "tv/button.h"
#include "tv/keys.h"

namespace {

// A line 12 columns wide (10 of text) at (2, 2), with a button to Tab to.
struct LineDialog : DialogRun {
    // maxLen counts the terminating NUL, so the default of 21 allows 20 characters. The outer
    // column on each side of the line is kept for the scroll arrows, which leaves 10 of the 12 for
    // text.
    explicit LineDialog(int maxLen = 21) {
        line = add(new TInputLine(TRect(2, 2, 14, 3), maxLen));
        button = add(new TButton(TRect(2, 5, 12, 7), "O~K~", cmOK, bfDefault));
    }
    TInputLine* line;
    TButton* button;
};

// Shows * for every character typed, as a password field does.
class TMaskedLine : public TInputLine {
  public:
    using TInputLine::TInputLine;
    // The character must be swapped before the base class handles the event, as that is where it
    // enters the text. Only the low byte of the key code is replaced; the high byte stays. Keys
    // below a blank, such as Backspace, pass unchanged and are not added to typed.
    void handleEvent(TEvent& event) override {
        if (event.what == evKeyDown && event.keyDown.charCode() >= ' ') {
            typed += static_cast<char>(event.keyDown.charCode());
            event.keyDown.keyCode = static_cast<ushort>((event.keyDown.keyCode & 0xFF00) | '*');
        }
        TInputLine::handleEvent(event);
    }
    std::string typed;
};

// A 0 in keys stands for Shift-Home, which needs a shift state as well as a key code. The cursor
// is an offset from 0, so after typing "abc" it is 3.
struct EditCase {
    const char* name;
    const char* start; // the text before, cursor at its end
    std::vector<ushort> keys;
    const char* text;
    int cursor;
};

} // namespace

TEST(InputLine, EditingKeys) {
    // In the Shift-Home case, Left puts the cursor at 2, the selection is "ab", and X replaces it
    // to give "Xc". In overwrite mode the selection is not deleted: X goes over its first
    // character only, giving "Xbc".
    const std::vector<EditCase> cases = {
        {"typing appends", "", {'a', 'b', 'c'}, "abc", 3},
        {"Home then type inserts in front", "abc", {kbHome, 'X'}, "Xabc", 1},
        {"Left and Right move", "abc", {kbLeft, kbLeft, 'X', kbRight, 'Y'}, "aXbYc", 4},
        {"Backspace removes before the cursor", "abc", {kbLeft, kbBack}, "ac", 1},
        {"Backspace at the start does nothing", "abc", {kbHome, kbBack}, "abc", 0},
        {"Del removes under the cursor", "abc", {kbHome, kbDel}, "bc", 0},
        {"Del at the end does nothing", "abc", {kbEnd, kbDel}, "abc", 3},
        {"End after Home", "abc", {kbHome, kbEnd, 'd'}, "abcd", 4},
        {"Ins switches to overwrite", "abc", {kbHome, kbIns, 'X', 'Y'}, "XYc", 2},
        {"overwrite appends at the end", "ab", {kbEnd, kbIns, 'c'}, "abc", 3},
        {"Ins twice is insert again", "abc", {kbHome, kbIns, kbIns, 'X'}, "Xabc", 1},
        {"Ctrl-Left goes to the word start", "ab cd", {kbCtrlLeft, 'X'}, "ab Xcd", 4},
        {"Shift-Home selects, typing replaces", "abc", {kbLeft, 0, 'X'}, "Xc", 1},
        {"overwrite types over a selection from its start", "abc", {kbIns, 0, 'X'}, "Xbc", 1},
        {"characters from 128 up are text", "", {0x0082, 0x00E1}, "\x82\xE1", 2},
        {"control characters are not", "ab", {kbEnd, 0x0001}, "ab", 2},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        LineDialog d;
        d.line->setText(c.start);
        for (ushort k : c.keys) {
            if (k == 0)
                d.screen().key(kbHome, kbLeftShift);
            else
                d.screen().key(k);
        }
        d.run();
        EXPECT_EQ(d.line->text(), c.text);
        EXPECT_EQ(d.line->curPos, c.cursor);
    }
}

TEST(InputLine, HoldsAtMostMaxLenLessOneCharacters) {
    LineDialog d(6);
    d.screen().text("abcdefgh");
    d.screen().key(kbHome).key(kbIns).text("XY"); // overwriting keeps working when full
    d.run();
    EXPECT_EQ(d.line->text(), "XYcde");
    // Inserting into the middle of a full line takes nothing and loses nothing.
    LineDialog middle(6);
    // The cursor stands at 2, between b and c, when Z is refused.
    middle.screen().text("abcde").key(kbHome).key(kbRight).key(kbRight).text("Z");
    middle.run();
    EXPECT_EQ(middle.line->text(), "abcde");

    char rec[6];
    // Filled with a character the text does not contain, so the comparison shows that getData
    // wrote all six bytes, the NUL included.
    std::memset(rec, '?', sizeof rec);
    ASSERT_EQ(d.line->dataSize(), 6);
    d.line->getData(rec);
    EXPECT_EQ(std::string(rec, 6), std::string("XYcde\0", 6));

    const char noTerminator[6] = {'1', '2', '3', '4', '5', '6'}; // damaged: no NUL
    // Reads at most maxLen - 1 = 5 characters, so a record without a NUL cannot run on past its
    // end.
    d.line->setData(noTerminator);
    EXPECT_EQ(d.line->text(), "12345");
    d.line->setText("much too long");
    EXPECT_EQ(d.line->text(), "much ");
    EXPECT_EQ(d.line->curPos, 5);
}

TEST(InputLine, TabSelectsAllAndTypingReplaces) {
    LineDialog d;
    char rec[21] = "old text";
    d.line->setData(rec);
    // The focus has to leave the line first, because it is arriving by Tab that selects the whole
    // text. Without the selection "new" would be added to the old text instead of replacing it.
    d.button->focus();
    d.screen().key(kbTab).text("new");
    d.run();
    EXPECT_EQ(d.line->text(), "new");
}

TEST(InputLine, ScrollsWithArrowsAtTheEdges) {
    LineDialog d;
    d.line->setText("abcdefghijklmno"); // 15 characters in 10 columns
    d.run();
    // The cursor after the 15th character needs a column too, so the text starts at offset 5 (f).
    // The cursor is then at 2 + 1 + (15 - 5) = 13, in the column of the right arrow.
    EXPECT_EQ(d.region(2, 2, 14, 3), "◄fghijklmno");
    EXPECT_EQ(d.screen().cursorPos(), d.at(13, 2)); // after the last character
    EXPECT_EQ(d.attr(2, 2), 0x1A);                  // arrows
    EXPECT_EQ(d.attr(5, 2), 0x1F);

    d.screen().key(kbHome);
    d.run();
    EXPECT_EQ(d.region(2, 2, 14, 3), " abcdefghij►");
    EXPECT_EQ(d.screen().cursorPos(), d.at(3, 2));
}

TEST(InputLine, ClickPlacesTheCursorAndOverwriteShowsABlock) {
    LineDialog d;
    d.line->setText("abcdef");
    // Column 6 less the line's left edge 2 and the arrow column 1 is offset 3, so X goes in before
    // the d.
    d.click(6, 2).screen().text("X"); // on the "d"
    d.screen().key(kbIns);
    d.run();
    EXPECT_EQ(d.line->text(), "abcXdef");
    EXPECT_TRUE(d.line->getState(sfCursorIns));
    EXPECT_TRUE(d.line->overwrite);
    EXPECT_TRUE(d.screen().cursorVisible());
}

TEST(InputLine, ASubclassMayChangeTheTypedCharacter) {
    DialogRun d;
    auto* masked = d.add(new TMaskedLine(TRect(2, 2, 18, 3), 13));
    d.screen().text("secret").key(kbBack);
    d.run();
    // Backspace takes one star from the text but leaves the six characters in typed.
    EXPECT_EQ(masked->typed, "secret");
    EXPECT_EQ(masked->text(), "*****");
    EXPECT_EQ(d.region(2, 2, 18, 3), " *****");
}

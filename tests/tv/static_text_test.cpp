/*
 * Tests how text is split into rows, then how static texts and labels look and behave in a dialog.
 * wrapText() is checked by itself first, with "^" put before rows it reports as centred, so that a
 * row and its flag compare as one string. The tests after that read the drawn dialog, in the
 * dialog's own coordinates, after run() has handled the queued input.
 */
#include "tv/static_text.h"

#include <gtest/gtest.h>

#include "control_fixtures.h"
#include "tv/input_line.h"
#include "tv/keys.h"
#include "tv/label.h"

namespace {

std::vector<std::string> rowsOf(std::string_view text, int width) {
    std::vector<std::string> out;
    for (const TTextRow& r : wrapText(text, width))
        out.push_back((r.centred ? "^" : "") + r.text);
    return out;
}

} // namespace

TEST(StaticText, WrapsAtWordsAndLineEnds) {
    struct Case {
        const char* name;
        const char* text;
        int width;
        std::vector<std::string> rows; // "^": a centred row
    };
    // A break uses up the blank it falls on: at width 9 the cut would come after "one two t", so
    // the row goes back to "one two" and the next begins with "three". The header takes 7 + 5 + 15
    // = 27 columns and does not fit 25, so its second word moves down whole.
    const std::vector<Case> cases = {
        {"fits", "one two", 10, {"one two"}},
        {"breaks after the last whole word", "one two three", 9, {"one two", "three"}},
        {"a word longer than the row is cut", "abcdefghij xy", 4, {"abcd", "efgh", "ij", "xy"}},
        {"line ends", "a\nb\r\nc\rd", 5, {"a", "b", "c", "d"}},
        {"an empty line stays", "a\n\nb", 5, {"a", "", "b"}},
        {"leading blanks are kept", "  x", 5, {"  x"}},
        {"centred up to the line end", "\x03one two\nthree", 5, {"^one", "^two", "three"}},
        {"a header wider than its row shows its first word",
         "Create Issue\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF",
         25,
         {"Create", "Issue\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF"}},
        {"no room", "abc", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rowsOf(c.text, c.width), c.rows);
    }
}

TEST(StaticText, MarksTurnedOffAreText) {
    // The literal is in two parts because a is a hexadecimal digit: written together, "\x03a"
    // would be read as one character. The six characters fit the width of 10, so rows end only at
    // marks.
    const std::string text = "\x03"
                             "a\rb\nc";
    auto rows = [&](uchar marks) {
        std::vector<std::string> out;
        for (const TTextRow& r : wrapText(text, 10, marks))
            out.push_back((r.centred ? "^" : "") + r.text);
        return out;
    };
    EXPECT_EQ(rows(tmAll), (std::vector<std::string>{"^a", "b", "c"}));
    // A mark that is turned off stays in the row as an ordinary character, here both the centring
    // mark and the carriage return.
    EXPECT_EQ(rows(tmLineFeed), (std::vector<std::string>{"\x03"
                                                          "a\rb",
                                                          "c"}));
    EXPECT_EQ(rows(tmCentre), (std::vector<std::string>{"^a\rb\nc"}));
    EXPECT_EQ(rows(0), (std::vector<std::string>{text}));
}

TEST(StaticText, AFramedViewHasABoxAroundIt) {
    DialogRun d;
    // The view itself is columns 3 to 8 and rows 2 to 3; the box lies one cell outside it on each
    // side.
    d.add(new TStaticText(TRect(3, 2, 9, 4), "inside"))->options |= ofFramed;
    // Placed on the lower edge of that box, in row 4, where its text must replace part of the
    // line.
    d.add(new TStaticText(TRect(4, 4, 7, 5), "cap"));
    d.run();
    EXPECT_EQ(d.region(2, 1, 11, 5), "┌──────┐\n"
                                     "│inside│\n"
                                     "│      │\n"
                                     "└─cap──┘");
}

TEST(StaticText, DrawsCentredRowsAndCutsWhatFallsBelow) {
    DialogRun d;
    // The first row has 19 characters in a width of 20, so centring leaves it at the left edge.
    // The view is two rows high, and the region checked has a third to show that nothing is drawn
    // below it.
    d.add(new TStaticText(TRect(2, 1, 22, 3), "\x03RE-ENTER TO CONFIRM\nsecond\nthird, not shown"));
    d.run();
    EXPECT_EQ(d.region(2, 1, 22, 4), "RE-ENTER TO CONFIRM\n"
                                     "second\n");
    EXPECT_EQ(d.attr(2, 1), 0x70);
}

TEST(Label, HotKeyOrClickFocusesTheLinkAndLightsUp) {
    DialogRun d;
    auto* first = d.add(new TInputLine(TRect(2, 2, 20, 3), 10));
    auto* second = d.add(new TInputLine(TRect(2, 5, 20, 6), 10));
    d.add(new TLabel(TRect(1, 4, 20, 5), "~N~ame:", second));
    d.run();
    // The label's text starts one column inside its view, so the hot N is in column 2.
    EXPECT_EQ(d.region(1, 4, 20, 5), " Name:");
    EXPECT_EQ(d.attr(2, 4), 0x74); // hot key
    EXPECT_EQ(d.attr(3, 4), 0x70);

    // Alt-N is handled before the x, so the letter goes to the line that has just been given the
    // focus.
    d.screen().key(kbAltN).text("x");
    d.run();
    EXPECT_EQ(d.dialog->current, second);
    EXPECT_EQ(second->text(), "x");
    EXPECT_EQ(d.attr(3, 4), 0x71); // light while its link has the focus

    // Moves the focus away first, so that the click on the label has something to change.
    first->focus();
    d.click(3, 4).screen().text("y");
    d.run();
    EXPECT_EQ(second->text(), "y"); // all selected on focus, so replaced
    EXPECT_EQ(first->text(), "");
}

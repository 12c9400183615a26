/*
 * Opens message boxes on an 80 x 25 test screen and checks the title, the wrapped text, the button
 * row and the command that comes back. Keys have to be queued before show() is called, because
 * messageBox() does not return until the box has been answered. The screen keeps the last picture
 * after that, so the rows are read once the call is over.
 */
#include "tv/msgbox.h"

#include <gtest/gtest.h>

#include "core_fixtures.h"
#include "tests/support/scripted_run.h"
#include "tv/keys.h"

namespace {

struct BoxRun {
    TestProgram p; // 80 x 25: the desktop is rows 1 to 23
    // The lambda's result is handed back through runScripted(), so the caller gets the command
    // that closed the box.
    ushort show(std::string_view msg, ushort options) {
        return test_support::runScripted([&] { return messageBox(*p.app, msg, options); });
    }
};

} // namespace

TEST(MessageBox, CentredTextAboveCentredButtons) {
    BoxRun b;
    b.p.screen.key(kbEnter);
    EXPECT_EQ(b.show("Sorry, wrong password...", mfError | mfOKButton), cmOK);
    // A 40 x 9 box in the middle of the desktop: columns 20 to 59, rows 8 to 16.
    EXPECT_NE(b.p.screen.row(8).find(" Error "), std::string::npos);
    // The right and bottom edges of a region are exclusive: this is columns 21 to 58 and rows 9 to
    // 15, the box without its frame. Trailing blanks are not part of the text compared.
    EXPECT_EQ(b.p.screen.region(21, 9, 59, 16), "\n"
                                                "       Sorry, wrong password...\n"
                                                "\n"
                                                "\n"
                                                "\n"
                                                "                 OK    ▄\n"
                                                "               ▀▀▀▀▀▀▀▀▀");
    // The O of OK is in column 38, so this is the blank before it, which has the colour of the
    // button's face.
    EXPECT_EQ(b.p.screen.attrAt(37, 14), 0x1F); // the only button, focused
}

TEST(MessageBox, TitlesButtonsAndAnswers) {
    struct Case {
        const char* name;
        ushort options;
        std::vector<ushort> keys;
        const char* title;
        // Null where the case is about keys and the button row is not compared.
        const char* buttons; // the button row, as shown
        ushort result;
    };
    const std::vector<Case> cases = {
        {"Enter: the first button",
         mfConfirmation | mfYesNoCancel,
         {kbEnter},
         " Confirm ",
         "Yes   ▄     No    ▄   Cancel  ▄",
         cmYes},
        {"Alt hot key", mfConfirmation | mfYesNoCancel, {kbAltN}, " Confirm ", nullptr, cmNo},
        {"plain hot letter", mfConfirmation | mfYesNoCancel, {'n'}, " Confirm ", nullptr, cmNo},
        {"Tab, then Enter presses the focused button",
         mfWarning | mfOKCancel,
         {kbTab, kbEnter},
         " Warning ",
         "OK    ▄   Cancel  ▄",
         cmCancel},
        {"Esc cancels", mfInformation | mfOKButton, {kbEsc}, " Information ", nullptr, cmCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxRun b;
        // A fresh box for each case, with its keys waiting before it opens. Tab moves from OK to
        // Cancel, so the Enter after it answers cmCancel.
        for (ushort k : c.keys)
            b.p.screen.key(k);
        EXPECT_EQ(b.show("Are you sure?", c.options), c.result);
        EXPECT_NE(b.p.screen.row(8).find(c.title), std::string::npos);
        EXPECT_NE(b.p.screen.row(10).find("Are you sure?"), std::string::npos);
        if (c.buttons != nullptr) {
            EXPECT_NE(b.p.screen.row(14).find(c.buttons), std::string::npos) << b.p.screen.row(14);
        }
    }
}

TEST(MessageBox, GrowsForALongMessage) {
    BoxRun b;
    std::string msg;
    // Two words and the blank between them take 20 + 1 + 20 = 41 columns, so each of the eight
    // words gets a row of its own.
    for (int i = 0; i < 8; ++i)
        msg += "word-of-twenty-chars "; // two do not fit a row of 35
    b.p.screen.key(kbEnter);
    EXPECT_EQ(b.show(msg, mfError | mfOKButton), cmOK);
    // Eight rows of text need four more than the box has: 13 rows, 6 to 18.
    EXPECT_NE(b.p.screen.row(6).find(" Error "), std::string::npos);
    // Text starts two rows below the top of the box, so the eight rows are 8 to 15 and the buttons
    // move down from row 14 to row 16.
    for (int y = 8; y < 16; ++y)
        EXPECT_NE(b.p.screen.row(y).find("word-of-twenty-chars"), std::string::npos) << y;
    EXPECT_NE(b.p.screen.row(16).find("OK"), std::string::npos);
}

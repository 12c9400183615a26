// The menu bar and its boxes: opening, moving, choosing, grey items, keys,
// the mouse, and the hints the status line shows while a box is open.

#include <gtest/gtest.h>

#include "menu_fixtures.h"
#include "tests/support/scripted_run.h"

namespace {

// In each value the high digit is the background and the low digit the text colour, so a disabled
// item differs from a normal one, or from a selected one, in its text colour only. The literal
// 0x21 in the tests is a hot letter on the selected background.
constexpr uchar menuNormal = 0x70, menuDisabled = 0x78, menuShortcut = 0x74, menuSelected = 0x20,
                menuSelectedDisabled = 0x28;

// 19 columns by 7 rows with the frame. The tests read a region of this size starting at row 1,
// directly below the bar, so the first item is in screen row 2 and the separator counts as a row
// of its own.
const char* const systemBox = "┌─────────────────┐\n"
                              "│ Login           │\n"
                              "│ Change password │\n"
                              "├─────────────────┤\n"
                              "│ Configure       │\n"
                              "│ Exit      Alt-X │\n"
                              "└─────────────────┘";

const char* const issuesBox = "┌─────────────────┐\n"
                              "│ All          F2 │\n"
                              "│ Referee      F5 │\n"
                              "│ Create       F6 │\n"
                              "└─────────────────┘";

const char* const helpBox = "┌──────────┐\n"
                            "│ File  F1 │\n"
                            "├──────────┤\n"
                            "│ About    │\n"
                            "└──────────┘";

// Column of the first character of each title block (" System       ").
constexpr int systemAt = 1, issuesAt = 15, helpAt = 31;

// A title is drawn with one blank on each side of its text. "System" and its six blanks make 14
// columns from column 1, so Issues starts at 15; its 16 columns put Help at 31. The hot letter is
// one column into each block.
TEST(MenuBar, DrawsTitlesWithTheirTrailingBlanksAndHotLetters) {
    MenuProgram p;
    p.run();
    EXPECT_EQ(p.screen.row(0).substr(0, 44), "  System        Issues          Help        ");
    EXPECT_EQ(p.screen.attrAt(systemAt + 1, 0), menuShortcut); // the S
    EXPECT_EQ(p.screen.attrAt(systemAt + 2, 0), menuNormal);
    EXPECT_EQ(p.screen.attrAt(issuesAt + 1, 0), menuShortcut);
    EXPECT_EQ(p.screen.attrAt(helpAt + 1, 0), menuShortcut);
    EXPECT_EQ(p.statusRow(), " Alt-X Exit");
}

TEST(MenuBar, F10HighlightsTheFirstTitleWithoutABox) {
    MenuProgram p;
    p.screen.key(kbF10);
    p.run();
    // The highlight covers the whole block, trailing blanks included. The hot letter is left out
    // of the loop because it has its own colour, checked below.
    for (int x = systemAt; x < issuesAt; ++x) {
        if (x != systemAt + 1) {
            EXPECT_EQ(p.screen.attrAt(x, 0), 0x20) << x;
        }
    }
    EXPECT_EQ(p.screen.attrAt(systemAt + 1, 0), 0x21); // hot letter in the selected colour
    EXPECT_EQ(p.screen.attrAt(issuesAt + 1, 0), menuShortcut);
    // The row under the bar still shows the desktop pattern, so no box was opened.
    EXPECT_EQ(p.screen.region(systemAt, 1, systemAt + 19, 2), "░░░░░░░░░░░░░░░░░░░");
    EXPECT_EQ(p.statusRow(), " Alt-X Exit"); // a submenu title has no hint
}

TEST(MenuBar, AltLetterOpensItsBoxBelowTheTitle) {
    MenuProgram p;
    p.screen.key(kbAltI);
    p.run();
    // The left edge of the box lines up with the start of the title block. The item text begins
    // two columns in, after the frame and a blank, which is why the hot letter is at issuesAt + 2.
    EXPECT_EQ(p.screen.region(issuesAt, 1, issuesAt + 19, 6), issuesBox);
    EXPECT_EQ(p.screen.attrAt(issuesAt + 2, 0), menuSelected); // its title
    EXPECT_EQ(p.screen.attrAt(issuesAt + 3, 2), menuSelected); // the first item
    EXPECT_EQ(p.screen.attrAt(issuesAt + 2, 2), 0x21);         // its hot letter
    EXPECT_EQ(p.screen.attrAt(issuesAt + 3, 3), menuNormal);
    EXPECT_EQ(p.screen.attrAt(issuesAt + 19, 2), 0x08); // shadow at the right
    EXPECT_EQ(p.statusRow(), " Alt-X Exit │ Scan all issues");
}

TEST(MenuBar, MovingThroughABoxShowsEachItemsHintAndSkipsTheSeparator) {
    struct Case {
        std::vector<ushort> keys;
        const char* status;
    };
    // In the System box two Downs go from Login over Change password to Configure, as the
    // separator is never a stop. The last case shows that the hint disappears together with the
    // box.
    const Case cases[] = {
        {{kbAltS}, " Alt-X Exit │ Switch to another account"},
        {{kbAltS, kbDown}, " Alt-X Exit │ Change account password"},
        {{kbAltS, kbDown, kbDown}, " Alt-X Exit │ Only for managers"},
        {{kbAltS, kbDown, kbDown, kbDown}, " Alt-X Exit │ Quit - Have a nice day!"},
        {{kbAltS, kbUp}, " Alt-X Exit │ Quit - Have a nice day!"},            // wraps upwards
        {{kbAltS, kbEnd, kbDown}, " Alt-X Exit │ Switch to another account"}, // and down
        {{kbAltS, kbDown, kbDown, kbUp}, " Alt-X Exit │ Change account password"},
        {{kbAltH, kbDown}, " Alt-X Exit"}, // About has no hint
        {{kbAltS, kbEsc}, " Alt-X Exit"},  // back on the bar title
    };
    for (const Case& c : cases) {
        MenuProgram p;
        for (ushort k : c.keys)
            p.screen.key(k);
        p.run();
        EXPECT_EQ(p.statusRow(), c.status) << "after " << c.keys.size() << " keys";
    }
}

TEST(MenuBar, TheCurrentItemIsHighlightedAndFollowsTheKeys) {
    MenuProgram p;
    p.screen.key(kbAltS).key(kbDown).key(kbDown);
    p.run();
    EXPECT_EQ(p.screen.region(systemAt, 1, systemAt + 19, 8), systemBox);
    EXPECT_EQ(p.screen.attrAt(systemAt + 3, 2), menuNormal);   // Login
    // Login is in row 2, Change password in 3, the separator in 4 and Configure in 5. The f is the
    // fourth letter of the text, so it is at systemAt + 2 + 3.
    EXPECT_EQ(p.screen.attrAt(systemAt + 3, 5), menuSelected); // Configure
    EXPECT_EQ(p.screen.attrAt(systemAt + 5, 5), 0x21);         // its hot f
}

TEST(MenuBar, TheHiddenCursorFollowsTheCurrentTitleAndItem) {
    struct Case {
        std::vector<ushort> keys;
        TPoint cursor;
    };
    // The cursor goes to the first letter of the current text and not to its hot letter: for
    // Configure it is at systemAt + 2, while the f is at systemAt + 5.
    const Case cases[] = {
        {{kbF10}, {systemAt + 1, 0}},                  // the S of System
        {{kbF10, kbRight}, {issuesAt + 1, 0}},         // the I of Issues
        {{kbAltS}, {systemAt + 2, 2}},                 // the L of Login
        {{kbAltS, kbDown, kbDown}, {systemAt + 2, 5}}, // Configure, past the line
        {{kbAltH, kbDown}, {helpAt + 2, 4}},           // About
    };
    for (const Case& c : cases) {
        MenuProgram p;
        for (ushort k : c.keys)
            p.screen.key(k);
        p.run();
        EXPECT_EQ(p.screen.cursorPos(), c.cursor) << c.keys.size() << " keys";
        EXPECT_FALSE(p.screen.cursorVisible());
    }
}

TEST(MenuBar, EnterChoosesTheItemClosesTheMenuAndPutsItsCommand) {
    MenuProgram p;
    // All is current when the box opens, so one Down reaches Referee.
    p.screen.key(kbAltI).key(kbDown).key(kbEnter);
    p.run();
    EXPECT_EQ(p.commands(), std::vector<ushort>{cmReferee});
    // By the time the command arrives the box has been removed and the desktop beneath it drawn
    // again.
    EXPECT_EQ(p.screen.region(issuesAt, 1, issuesAt + 19, 2), "░░░░░░░░░░░░░░░░░░░");
    EXPECT_EQ(p.screen.attrAt(issuesAt + 2, 0), menuNormal);
    EXPECT_EQ(p.statusRow(), " Alt-X Exit");
}

TEST(MenuBar, HotLettersChooseWithinTheOpenBox) {
    // A chosen value of 0 means that no command may arrive.
    struct Case {
        std::vector<ushort> keys;
        ushort chosen;
    };
    // Letters match in either case, and only within the menu that is open: c is Change password in
    // the System box but Create in the Issues box. With only the bar active a letter picks a title
    // instead, so h opens Help and a then chooses About.
    const Case cases[] = {
        {{kbAltS, 'c'}, cmPassword},  {{kbAltS, 'F'}, cmConfigure}, {{kbF10, kbDown, 'l'}, cmLogin},
        {{kbF10, 'h', 'a'}, cmAbout}, // a title's letter on the bar opens it
        {{kbAltS, 'q'}, 0},           // no item has it: nothing
        {{kbAltI, cmLogin}, cmLogin}, // an item's key code, from another box
    };
    for (const Case& c : cases) {
        MenuProgram p;
        for (ushort k : c.keys)
            p.screen.key(k);
        p.run();
        const std::vector<ushort> expected =
            c.chosen != 0 ? std::vector<ushort>{c.chosen} : std::vector<ushort>{};
        EXPECT_EQ(p.commands(), expected) << "case for " << c.chosen;
    }
}

TEST(MenuBar, LeftAndRightMoveBetweenTitlesOpeningTheirBoxes) {
    MenuProgram p;
    // With a box open, Right does not just move the highlight: the System box closes and the
    // Issues box opens with its first item current, as the hint shows.
    p.screen.key(kbAltS).key(kbRight);
    p.run();
    EXPECT_EQ(p.screen.region(issuesAt, 1, issuesAt + 19, 6), issuesBox);
    EXPECT_EQ(p.statusRow(), " Alt-X Exit │ Scan all issues");

    MenuProgram wrap;
    wrap.screen.key(kbAltS).key(kbLeft); // from the first title to the last
    wrap.run();
    EXPECT_EQ(wrap.screen.region(helpAt, 1, helpAt + 12, 6), helpBox);
}

TEST(MenuBar, EscClosesTheBoxThenTheBar) {
    MenuProgram box;
    // Each Esc goes back one level. The first closes the box and leaves System highlighted on the
    // bar; the second, in the next part, leaves the menu.
    box.screen.key(kbAltS).key(kbEsc);
    box.run();
    EXPECT_EQ(box.screen.region(systemAt, 1, systemAt + 19, 2), "░░░░░░░░░░░░░░░░░░░");
    EXPECT_EQ(box.screen.attrAt(systemAt + 2, 0), menuSelected); // still on the bar

    MenuProgram bar;
    // F2 is pressed after the menu has closed, so cmAll shows that the main loop is reading keys
    // again.
    bar.screen.key(kbAltS).key(kbEsc).key(kbEsc).key(kbF2);
    bar.run();
    EXPECT_EQ(bar.screen.attrAt(systemAt + 2, 0), menuNormal);
    EXPECT_EQ(bar.commands(), std::vector<ushort>{cmAll}); // keys work again after
}

TEST(MenuBar, F10AgainClosesAndOtherStatusKeysCloseThenAct) {
    MenuProgram toggle;
    // F10 leaves the menu altogether from inside a box, where Esc would stop at the bar, and no
    // command reaches the application.
    toggle.screen.key(kbAltS).key(kbF10);
    toggle.run();
    EXPECT_EQ(toggle.screen.attrAt(systemAt + 2, 0), menuNormal);
    EXPECT_TRUE(toggle.commands().empty());

    MenuProgram quit;
    quit.screen.key(kbAltI).key(kbAltX);
    // run() returns true only if the program itself ended, so Alt-X must have closed the open menu
    // and then still had its own effect.
    EXPECT_TRUE(quit.run()); // Alt-X from the status line ends the program
}

TEST(MenuBar, ItemKeyCodesChooseFromTheMainLoop) {
    struct Case {
        ushort key;
        ushort command;
    };
    // No menu is opened here: the bar finds the item by its key code while closed. A command of 0
    // means that the key must produce nothing.
    const Case cases[] = {
        {kbF2, cmAll},      {kbF5, cmReferee}, {cmLogin, cmLogin},
        {cmAbout, cmAbout}, {kbF3, 0}, // nobody's key
    };
    for (const Case& c : cases) {
        MenuProgram p;
        p.screen.key(c.key);
        p.run();
        const std::vector<ushort> expected =
            c.command != 0 ? std::vector<ushort>{c.command} : std::vector<ushort>{};
        EXPECT_EQ(p.commands(), expected) << std::hex << c.key;
    }
}

TEST(MenuBar, DisabledItemIsGreyAndCannotBeChosenAnyWay) {
    // Returned through a unique_ptr so that the MenuProgram keeps its address, since app goes on
    // using the screen member inside it.
    auto disabled = [] {
        auto p = std::make_unique<MenuProgram>();
        p->app->disableCommand(cmCreate);
        return p;
    };
    {
        auto p = disabled();
        // A disabled item can still be made current with the arrow keys, and its hint is shown; it
        // is only the choosing that is refused. Two Downs from All reach Create in row 4.
        p->screen.key(kbAltI).key(kbDown).key(kbDown);
        p->run();
        EXPECT_EQ(p->screen.attrAt(issuesAt + 3, 4), menuSelectedDisabled); // current, grey
        EXPECT_EQ(p->screen.attrAt(issuesAt + 3, 3), menuNormal);
        EXPECT_EQ(p->statusRow(), " Alt-X Exit │ Create a new issue"); // its hint still shows
    }
    // The four ways to a command by keyboard. Each takes its own path through the menu or the main
    // loop, so the disabled state has to be respected in all of them.
    const std::vector<std::vector<ushort>> attempts = {
        {kbAltI, kbDown, kbDown, kbEnter}, // Enter on it
        {kbAltI, 'c'},                     // its hot letter
        {kbF6},                            // its key in the main loop
        {kbAltS, kbF6},                    // its key while another box is open
    };
    for (const auto& keys : attempts) {
        auto p = disabled();
        for (ushort k : keys)
            p->screen.key(k);
        p->run();
        EXPECT_TRUE(p->commands().empty()) << keys.size() << " keys";
    }
    {
        auto p = disabled();
        p->screen.key(kbAltI);
        p->run();
        // Without the two Downs the current item is All, so Create shows the plain grey and not
        // the selected one.
        EXPECT_EQ(p->screen.attrAt(issuesAt + 3, 4), menuDisabled);
    }
}

TEST(MenuBar, ItemsTurnGreyAndBackWhenTheCommandSetChanges) {
    MenuProgram p;
    p.screen.key(kbAltI);
    p.run();
    EXPECT_EQ(p.screen.attrAt(issuesAt + 3, 4), menuNormal);
    p.app->disableCommand(cmCreate);
    // Alt-I is pressed again in every step, so the box is drawn after the command set has changed.
    p.screen.key(kbAltI);
    p.run();
    EXPECT_EQ(p.screen.attrAt(issuesAt + 3, 4), menuDisabled);
    p.app->enableCommand(cmCreate);
    // Up from the first item wraps to the last one, Create, and Enter then proves that it can be
    // chosen again.
    p.screen.key(kbAltI).key(kbUp).key(kbEnter);
    p.run();
    EXPECT_EQ(p.commands(), std::vector<ushort>{cmCreate});
}

TEST(MenuBar, MouseOpensTitlesChoosesItemsAndClosesOutside) {
    MenuProgram open;
    open.screen.click(issuesAt + 3, 0);
    open.run();
    EXPECT_EQ(open.screen.region(issuesAt, 1, issuesAt + 19, 6), issuesBox);

    MenuProgram choose;
    // Row 3 is the second item below the frame. The box opened by the first click stays open, so a
    // separate second click can choose from it.
    choose.screen.click(issuesAt + 3, 0).click(issuesAt + 5, 3); // Referee
    choose.run();
    EXPECT_EQ(choose.commands(), std::vector<ushort>{cmReferee});

    MenuProgram other;
    // A click on another title switches boxes in one go, with no need to close the first.
    other.screen.click(issuesAt + 3, 0).click(systemAt + 3, 0);
    other.run();
    EXPECT_EQ(other.screen.region(systemAt, 1, systemAt + 19, 8), systemBox);

    MenuProgram outside;
    // The click on the desktop closes the menu without a command; the one command recorded comes
    // from F2 afterwards.
    outside.screen.click(issuesAt + 3, 0).click(60, 15).key(kbF2);
    outside.run();
    EXPECT_EQ(outside.screen.region(issuesAt, 1, issuesAt + 19, 2), "░░░░░░░░░░░░░░░░░░░");
    EXPECT_EQ(outside.commands(), std::vector<ushort>{cmAll});

    MenuProgram separator; // the divider line chooses nothing
    // Row 4 of the System box is its separator. The click is ignored and the box stays open,
    // unlike a click outside.
    separator.screen.click(systemAt + 3, 0).click(systemAt + 5, 4);
    separator.run();
    EXPECT_TRUE(separator.commands().empty());
    EXPECT_EQ(separator.screen.region(systemAt, 1, systemAt + 19, 8), systemBox);
}

TEST(MenuBox, StaysInsideTheScreen) {
    // On a narrow screen the Help box would cross the right edge: it moves left.
    MenuProgram p(40, 12);
    p.screen.key(kbAltH);
    p.run();
    // Below its title the box would span columns 31 to 42, but the last column is 39. Its 12
    // columns therefore start at 40 - 12 = 28.
    EXPECT_EQ(p.screen.region(28, 1, 40, 6), helpBox);
}

TEST(MenuBox, NestedSubmenuOpensBesideItsItem) {
    TTestScreen screen(60, 16);
    TProgInit init;
    init.createDeskTop = TProgram::initDeskTop;
    init.createMenuBar = [](TRect r) {
        // The menu bar takes the top row only, as makeMenuBar does for the other tests.
        r.b.y = 1;
        auto menu = std::make_shared<TMenu>();
        menu->items = {
            subMenu("~F~ile", kbAltF, 0,
                    {menuItem("~N~ew", 100, 0, 0),
                     subMenu("~R~ecent", 0, 0,
                             {menuItem("~O~ne", 101, 0, 0), menuItem("~T~wo", 102, 0, 0)})})};
        return new TMenuBar(r, menu);
    };
    TMenuTestApp app(screen, std::move(init));
    // Down reaches Recent, Right opens its box with One current, and the last Down moves to Two
    // within the nested box.
    screen.key(kbAltF).key(kbDown).key(kbRight).key(kbDown);
    test_support::runScripted([&] { app.run(); });
    // The File box fills columns 1 to 12 and the nested one starts at 13. Its frame begins one row
    // above Recent, so that One is level with the item it was opened from.
    EXPECT_EQ(screen.region(1, 1, 20, 6), "┌──────────┐░░░░░░░\n"
                                          "│ New      │┌─────┐\n"
                                          "│ Recent ► ││ One │\n"
                                          "└──────────┘│ Two │\n"
                                          "░░░░░░░░░░░░└─────┘");
    // Enter opens the nested box just as Right did. After Esc the File box is still open on
    // Recent, so Up goes to New and Enter chooses it; had Esc closed both boxes, 100 would not
    // arrive.
    screen.key(kbAltF).key(kbDown).key(kbEnter).key(kbEsc).key(kbUp).key(kbEnter);
    test_support::runScripted([&] { app.run(); });
    EXPECT_EQ(app.commands, std::vector<ushort>{100}); // Esc closed only the nested box
}

} // namespace

// The status line: its items and hint, its keys and clicks, and the help
// context it follows (the current view, a dialog on top, an open menu).

#include <gtest/gtest.h>

#include "menu_fixtures.h"
#include "tests/support/scripted_run.h"
#include "tv/dialog.h"

namespace {

TEST(StatusLine, ShowsVisibleItemsWithHotPartThenTheHint) {
    MenuProgram p;
    p.run();
    EXPECT_EQ(p.statusRow(), " Alt-X Exit");
    EXPECT_EQ(p.screen.attrAt(0, 24), 0x70);
    for (int x = 1; x <= 5; ++x)
        EXPECT_EQ(p.screen.attrAt(x, 24), 0x74) << x; // "Alt-X"
    EXPECT_EQ(p.screen.attrAt(7, 24), 0x70);          // "Exit"
    EXPECT_EQ(p.screen.attrAt(79, 24), 0x70);         // the whole row in the menu colour

    MenuProgram hinted;
    hinted.screen.key(kbAltS);
    hinted.run();
    EXPECT_EQ(hinted.statusRow(), " Alt-X Exit │ Switch to another account");
    EXPECT_EQ(hinted.screen.attrAt(12, 24), 0x70);
}

// A character the terminal could not give is named in the hint's place,
// with the bell, until the next key.
TEST(StatusLine, ARefusedCharacterIsToldUntilTheNextKey) {
    MenuProgram p;
    p.screen.refused(U'\u0141');
    p.run();
    EXPECT_EQ(p.statusRow(), " Alt-X Exit │ \u0141 cannot be stored here");
    EXPECT_EQ(p.screen.beeps(), 1);
    p.screen.key(kbAltS);
    p.run();
    EXPECT_EQ(p.statusRow(), " Alt-X Exit │ Switch to another account");
}

TEST(StatusLine, KeysPutTheirCommandsAndAreUsedUp) {
    MenuProgram readMe;
    readMe.screen.key(kbF1);
    readMe.run();
    EXPECT_EQ(readMe.commands(), std::vector<ushort>{cmReadMe});

    MenuProgram quit;
    quit.screen.key(kbAltX).key(kbF2);
    EXPECT_TRUE(quit.run());
    EXPECT_TRUE(quit.commands().empty()); // nothing after the quit

    MenuProgram off; // a disabled command's key does nothing, and goes no further
    off.app->disableCommand(cmReadMe);
    off.screen.key(kbF1);
    off.run();
    EXPECT_TRUE(off.commands().empty());
}

TEST(StatusLine, AClickOnAVisibleItemPutsItsCommand) {
    MenuProgram on;
    on.screen.click(3, 24);
    EXPECT_TRUE(on.run());

    MenuProgram beside;
    beside.screen.click(40, 24);
    EXPECT_FALSE(beside.run());
    EXPECT_TRUE(beside.commands().empty());
}

TEST(StatusLine, FollowsTheHelpContextOfTheDialogOnTop) {
    MenuProgram p;
    auto dialog = std::make_unique<TDialog>(TRect(10, 5, 50, 15), "Display an Issue");
    dialog->helpCtx = 1020;
    test_support::runScripted([&] { p.app->deskTop->execView(dialog.get()); });
    EXPECT_EQ(p.statusRow(), " Alt-X Exit │ Press ENTER for next issue");
    EXPECT_EQ(p.app->statusLine->shownHelpCtx(), 1020);

    // Once the dialog is gone the desktop's context (none) is shown again.
    p.run();
    EXPECT_EQ(p.statusRow(), " Alt-X Exit");
}

TEST(StatusLine, TakesTheItemsOfTheDefinitionThatHoldsTheContext) {
    TTestScreen screen(40, 10);
    TProgInit init;
    init.createDeskTop = TProgram::initDeskTop;
    init.createStatusLine = [](TRect r) {
        r.a.y = r.b.y - 1;
        return new TStatusLine(r, {TStatusDef{0, 99, {TStatusItem{"~F2~ Save", kbF2, 100}}},
                                   TStatusDef{100,
                                              0xFFFF,
                                              {TStatusItem{"~Esc~ Back", kbEsc, cmCancel},
                                               TStatusItem{"", kbF2, 101}}}});
    };
    TMenuTestApp app(screen, std::move(init));
    auto runWith = [&](ushort context, ushort key) {
        app.deskTop->helpCtx = context;
        app.commands.clear();
        screen.key(key);
        test_support::runScripted([&] { app.run(); });
        return screen.region(0, 9, 40, 10);
    };
    EXPECT_EQ(runWith(5, kbF2), " F2 Save");
    EXPECT_EQ(app.commands, std::vector<ushort>{100});
    EXPECT_EQ(runWith(200, kbF2), " Esc Back"); // the hidden item still binds F2
    EXPECT_EQ(app.commands, std::vector<ushort>{101});
}

} // namespace

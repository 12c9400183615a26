/*
 * Runs a small dialog modally through the program and checks how it draws, moves the focus, ends
 * and hands back its data. A test queues input on the screen, calls run(), and compares the
 * command it answers and the state left behind. Two recording views stand in for real controls:
 * '^' turns the focused one's mark into upper case, which makes a change of data visible. The same
 * dialog can be run again, since it leaves the desktop after each run but keeps its views.
 */
#include "tv/dialog.h"

#include <gtest/gtest.h>

#include "core_fixtures.h"
#include "tests/support/scripted_run.h"
#include "tv/keys.h"

namespace {

// A dialog with two probes, run on a 40x12 screen.
struct ProbeDialog {
    // The first view inserted has the focus at the start. Desktop rows begin at screen row 1, so
    // the dialog's top row 2 is screen row 3.
    ProbeDialog() : p(40, 12) {
        dialog = std::make_unique<TDialog>(TRect(5, 2, 25, 8), "Probe");
        a = new TProbe(TRect(3, 2, 7, 3), 'a');
        b = new TProbe(TRect(10, 2, 14, 3), 'b');
        dialog->insert(a);
        dialog->insert(b);
    }
    // Runs the dialog with data; answers its command, or 0 when the script ran out.
    ushort run(char* data = nullptr) {
        // Without data the views keep the marks they have, so a test can set a mark and find it
        // after the run.
        return test_support::runScripted([&] { return p.app->executeDialog(dialog.get(), data); });
    }
    TestProgram p;
    std::unique_ptr<TDialog> dialog;
    TProbe *a, *b;
};

} // namespace

TEST(Dialog, ShowsModallyWithItsShadowUntilTheScriptEnds) {
    ProbeDialog d;
    EXPECT_EQ(d.run(), 0);
    EXPECT_EQ(d.p.screen.region(4, 2, 28, 10), R"(░░░░░░░░░░░░░░░░░░░░░░░░
░╔═[■]═ Probe ══════╗░░░
░║                  ║░░░
░║  ****   bbbb     ║░░░
░║                  ║░░░
░║                  ║░░░
░╚══════════════════╝░░░
░░░░░░░░░░░░░░░░░░░░░░░░)");
    EXPECT_EQ(d.p.screen.attrAt(6, 3), 0x70);  // active dialog frame: black, its lines double
    EXPECT_EQ(d.p.screen.attrAt(25, 4), 0x08); // shadow
    EXPECT_EQ(d.p.screen.attrAt(26, 9), 0x08);
    EXPECT_EQ(d.p.screen.attrAt(6, 9), 0x71);
    // The run ended by the exception: the dialog is out of the desktop again.
    EXPECT_EQ(d.dialog->owner, nullptr);
    EXPECT_FALSE(d.dialog->getState(sfModal));
    EXPECT_NE(d.p.app->deskTop->current, d.dialog.get());
}

TEST(Dialog, TabAndShiftTabMoveTheFocus) {
    ProbeDialog d;
    d.p.screen.key(kbTab);
    d.run();
    EXPECT_EQ(d.dialog->current, d.b);
    EXPECT_EQ(d.p.screen.region(8, 5, 20, 6), "aaaa   ****");
    // The focus is still on b from the first run: Tab goes round to a and Shift+Tab back to b. Had
    // the focus started again on a, the run would end there.
    d.p.screen.key(kbTab).key(kbShiftTab);
    d.run();
    EXPECT_EQ(d.dialog->current, d.b);
}

TEST(Dialog, EndingCommandsAndWhatTheyDoToTheData) {
    struct Case {
        const char* name;
        std::function<void(TTestScreen&)> script;
        ushort result;
        std::string dataAfter;
    };
    const Case cases[] = {
        {"Esc cancels", [](TTestScreen& s) { s.text("^").key(kbEsc); }, cmCancel, "xy"},
        {"OK copies back", [](TTestScreen& s) { s.text("^").command(cmOK); }, cmOK, "Xy"},
        {"Yes", [](TTestScreen& s) { s.command(cmYes); }, cmYes, "xy"},
        {"No", [](TTestScreen& s) { s.command(cmNo); }, cmNo, "xy"},
        {"close box cancels", [](TTestScreen& s) { s.click(8, 3); }, cmCancel, "xy"},
    };
    for (const Case& c : cases) {
        ProbeDialog d;
        c.script(d.p.screen);
        // One byte for each probe, a's first, and no terminating zero. In the OK case '^' turns
        // a's x into X, so "Xy" comes back; after Esc the same change is dropped.
        char data[2] = {'x', 'y'};
        EXPECT_EQ(d.run(data), c.result) << c.name;
        EXPECT_EQ(std::string(data, 2), c.dataAfter) << c.name;
    }
}

TEST(Dialog, EnterBroadcastsTheDefaultCommand) {
    ProbeDialog d;
    d.p.screen.key(kbEnter);
    d.run();
    // Counted at b, which does not have the focus, to show that the command reaches views other
    // than the one Enter was meant for.
    EXPECT_EQ(std::count(d.b->broadcasts.begin(), d.b->broadcasts.end(), cmDefault), 1);
}

TEST(Dialog, ARunDoesNotEndWhileAViewRefusesTheCommand) {
    ProbeDialog d;
    d.a->refuseLowerCase = true;
    // The first OK meets the mark 'a' and is refused, so the loop goes on to read '^'; the second
    // meets 'A' and ends the run.
    d.p.screen.command(cmOK).text("^").command(cmOK);
    EXPECT_EQ(d.run(), cmOK);
    EXPECT_EQ(d.a->mark, 'A');
    // Cancel is never refused.
    d.a->mark = 'a';
    d.p.screen.command(cmCancel);
    EXPECT_EQ(d.run(), cmCancel);
}

TEST(Dialog, ARefusedDialogIsNotRunAndStaysTheCallers) {
    ProbeDialog d;
    struct TNever : TView {
        TNever() : TView(TRect(0, 0, 1, 1)) {}
        // Refuses only cmValid, the question put before a dialog is run. The answer is then
        // cmCancel, and the queued OK stays unread.
        bool valid(ushort command) override { return command != cmValid; }
    };
    d.dialog->insert(new TNever);
    d.p.screen.command(cmOK);
    EXPECT_EQ(d.run(), cmCancel);
    EXPECT_EQ(d.p.screen.pending(), 1u); // nothing was read
    EXPECT_EQ(d.dialog->owner, nullptr);
}

TEST(Dialog, ExecViewRestoresTheFocusOfTheDesktop) {
    ProbeDialog d;
    // The window is current before the run, so it is the view that must get the focus and the
    // active state back when the dialog ends.
    auto* window = new TWindow(TRect(0, 0, 30, 8), "W", 1);
    d.p.app->deskTop->insert(window);
    d.p.screen.command(cmOK);
    EXPECT_EQ(d.run(), cmOK);
    EXPECT_EQ(d.p.app->deskTop->current, window);
    EXPECT_TRUE(window->getState(sfActive));
    EXPECT_FALSE(d.dialog->getState(sfActive));
}

/*
 * Builds a small application with a menu bar, a desktop and a status line on an in-memory screen,
 * for tests that press keys and look at the cells. MenuProgram passes the two factory functions to
 * the application through TProgInit; the application draws on the screen and takes its scripted
 * input from there. A chosen item becomes a command, and one that no handler takes ends up in the
 * commands list. The status line looks up the help context of the current item to show its hint.
 */
#pragma once
// A program with a menu bar and a status line with hints on the in-memory
// screen: the menus and the status line as a program builds them.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "terminal/test_screen.h"
#include "tests/support/scripted_run.h"
#include "tv/keys.h"
#include "tv/menu_view.h"
#include "tv/program.h"
#include "tv/status_line.h"

// The Login, Change password, File and About items use these numbers as key codes too, so a test
// can press cmLogin as if it were a key.
enum : ushort {
    cmLogin = 208,
    cmPassword = 209,
    cmConfigure = 202,
    cmAll = 203,
    cmReferee = 204,
    cmCreate = 205,
    cmReadMe = 217,
    cmAbout = 218,
};

class THintLine : public TStatusLine {
  public:
    using TStatusLine::TStatusLine;
    // The views point into string literals and stay valid after the call. A context that is not in
    // the map gives an empty view and so no hint; About (1019) relies on this.
    std::string_view hint(ushort aHelpCtx) override {
        static const std::map<ushort, std::string_view> hints = {
            {1000, "Switch to another account"},
            {1001, "Change account password"},
            {1002, "Only for managers"},
            {1005, "Quit - Have a nice day!"},
            {1006, "Scan all issues"},
            {1012, "Scan as referee"},
            {1013, "Create a new issue"},
            {1018, "Display the read.me file"},
            {1020, "Press ENTER for next issue"},
        };
        const auto it = hints.find(aHelpCtx);
        return it != hints.end() ? it->second : std::string_view{};
    }
};

// Takes the rectangle it is given and keeps its top row. The blanks after the titles and after
// Referee count towards the widths: Referee with its four blanks, a gap of two and F5 fills 15
// columns, as wide as "Change password". File only displays F1; the key itself is bound in the
// status line.
inline TMenuBar* makeMenuBar(TRect r) {
    r.b.y = r.a.y + 1;
    auto menu = std::make_shared<TMenu>();
    menu->items = {
        subMenu("~S~ystem      ", kbAltS, hcNoContext,
                {menuItem("~L~ogin", cmLogin, cmLogin, 1000),
                 menuItem("~C~hange password", cmPassword, cmPassword, 1001), menuLine(),
                 menuItem("Con~f~igure", cmConfigure, cmConfigure, 1002),
                 menuItem("E~x~it", cmQuit, kbAltX, 1005, "Alt-X")}),
        subMenu("~I~ssues        ", kbAltI, hcNoContext,
                {menuItem("~A~ll", cmAll, kbF2, 1006, "F2"),
                 menuItem("~R~eferee    ", cmReferee, kbF5, 1012, "F5"),
                 menuItem("~C~reate", cmCreate, kbF6, 1013, "F6")}),
        subMenu("~H~elp  ", kbAltH, hcNoContext,
                {menuItem("~F~ile", cmReadMe, cmReadMe, 1018, "F1"), menuLine(),
                 menuItem("~A~bout", cmAbout, cmAbout, 1019)}),
    };
    return new TMenuBar(r, menu);
}

// Keeps the bottom row. The one definition covers help contexts 0 to 0xFFFF, so the same keys work
// whatever item is current, F10 and F1 among them, though the tests see only Alt-X Exit on the
// row.
inline TStatusLine* makeStatusLine(TRect r) {
    r.a.y = r.b.y - 1;
    return new THintLine(
        r, {TStatusDef{0,
                       0xFFFF,
                       {TStatusItem{"", kbF10, cmMenu}, TStatusItem{"", kbF1, cmReadMe},
                        TStatusItem{"~Alt-X~ Exit", kbAltX, cmQuit}}}});
}

// Records the commands that reach the application unhandled.
class TMenuTestApp : public TApplication {
  public:
    using TApplication::TApplication;
    void handleEvent(TEvent& event) override {
        // The base class goes first and clears what it handles, so only a command still in the
        // event afterwards is recorded.
        TApplication::handleEvent(event);
        if (event.what == evCommand) commands.push_back(event.message.command);
    }
    std::vector<ushort> commands;
};

struct MenuProgram {
    explicit MenuProgram(int columns = 80, int rows = 25) : screen(columns, rows) {
        TProgInit init;
        init.createDeskTop = TProgram::initDeskTop;
        init.createStatusLine = makeStatusLine;
        init.createMenuBar = makeMenuBar;
        app = std::make_unique<TMenuTestApp>(screen, std::move(init));
    }
    // Runs the loop until the script runs out (false) or the program ends (true).
    bool run() {
        return test_support::runScripted([&] {
            app->run();
            return true;
        });
    }
    std::string statusRow() const {
        return screen.region(0, screen.size().y - 1, 80, screen.size().y);
    }
    std::string barRow() const { return screen.region(0, 0, 80, 1); }
    const std::vector<ushort>& commands() const { return app->commands; }

    // Declared before app because app uses it: members are destroyed in reverse order, so the
    // screen outlives the application.
    TTestScreen screen;
    std::unique_ptr<TMenuTestApp> app;
};

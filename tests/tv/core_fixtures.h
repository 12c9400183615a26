#pragma once
// Small views and a program on the in-memory screen for the framework's own tests.

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "terminal/test_screen.h"
#include "tests/support/scripted_run.h"
#include "tv/dialog.h"
#include "tv/program.h"

// A program with a desktop only (no menu bar, no status line).
struct TestProgram {
    explicit TestProgram(int columns = 80, int rows = 25) : screen(columns, rows) {
        TProgInit init;
        init.createDeskTop = TProgram::initDeskTop;
        app = std::make_unique<TProgram>(screen, std::move(init));
    }
    // Runs the loop until the script ends; answers the screen as text.
    std::string runToEnd() {
        test_support::runScripted([&] { app->run(); });
        return screen.text();
    }
    TTestScreen screen;
    std::unique_ptr<TProgram> app;
};

// A focusable view that shows its mark, "*" while focused, and records what
// reaches it. Its data is one byte: the mark.
class TProbe : public TView {
  public:
    TProbe(const TRect& r, char aMark) : TView(r), mark(aMark) {
        options |= ofSelectable;
        eventMask |= evBroadcast;
    }
    void draw() override { writeChar(0, 0, getState(sfFocused) ? '*' : mark, 1, size.x); }
    void handleEvent(TEvent& e) override {
        TView::handleEvent(e);
        if (e.what == evKeyDown) keys.push_back(e.keyDown.keyCode);
        if (e.what == evCommand) commands.push_back(e.message.command);
        if (e.what == evBroadcast) broadcasts.push_back(e.message.command);
        if (e.what == evMouseDown) ++clicks;
        if (e.what == evKeyDown && e.keyDown.charCode() == mark) clearEvent(e);
        if (e.what == evKeyDown && e.keyDown.charCode() == '^') {
            mark = static_cast<char>(std::toupper(static_cast<unsigned char>(mark)));
            drawView();
            clearEvent(e);
        }
    }
    // Refuses to end a run with OK while its mark is lower case.
    bool valid(ushort command) override {
        return command != cmOK || !refuseLowerCase ||
               !std::islower(static_cast<unsigned char>(mark));
    }
    ushort dataSize() override { return 1; }
    void getData(void* rec) override { *static_cast<char*>(rec) = mark; }
    void setData(const void* rec) override { mark = *static_cast<const char*>(rec); }

    char mark;
    bool refuseLowerCase = false;
    std::vector<ushort> keys, commands, broadcasts;
    int clicks = 0;
};

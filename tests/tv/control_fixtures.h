#pragma once
// A dialog on the in-memory screen for the controls' tests: build it, queue
// input, run it modally and read the screen.

#include <memory>
#include <string>

#include "core_fixtures.h"
#include "tests/support/scripted_run.h"
#include "tv/dialog.h"

struct DialogRun {
    // The dialog lies at (x, y) on the desktop, whose top row is screen row 1.
    explicit DialogRun(TRect bounds = TRect(0, 0, 40, 12), int columns = 40, int rows = 14)
        : p(columns, rows), dialog(std::make_unique<TDialog>(bounds, "Test")) {}

    template <class V> V* add(V* view) {
        dialog->insert(view);
        return view;
    }
    // The screen cell of a point given in the dialog's coordinates.
    TPoint at(int x, int y) const { return {dialog->origin.x + x, dialog->origin.y + 1 + y}; }
    DialogRun& click(int x, int y, bool doubleClick = false) {
        const TPoint g = at(x, y);
        p.screen.click(g.x, g.y, doubleClick);
        return *this;
    }
    // Runs the dialog until it ends (its command) or the script runs out (0).
    ushort run() {
        return test_support::runScripted([&] { return p.app->deskTop->execView(dialog.get()); });
    }
    // Rows y1 .. y2 - 1, columns x1 .. x2 - 1 of the dialog as text.
    std::string region(int x1, int y1, int x2, int y2) const {
        const TPoint a = at(x1, y1), b = at(x2, y2);
        return p.screen.region(a.x, a.y, b.x, b.y);
    }
    uchar attr(int x, int y) const {
        const TPoint g = at(x, y);
        return p.screen.attrAt(g.x, g.y);
    }
    TTestScreen& screen() { return p.screen; }

    TestProgram p;
    std::unique_ptr<TDialog> dialog;
};

// The program's default status line and menu bar. Kept apart from the
// program itself, so that a program with creators of its own needs neither.

#include "tv/keys.h"
#include "tv/menu_view.h"
#include "tv/program.h"
#include "tv/status_line.h"

TStatusLine* TProgram::initStatusLine(TRect r) {
    r.a.y = r.b.y - 1;
    return new TStatusLine(r, {TStatusDef{0,
                                          0xFFFF,
                                          {TStatusItem{"~Alt-X~ Exit", kbAltX, cmQuit},
                                           TStatusItem{"", kbF10, cmMenu}}}});
}

TMenuBar* TProgram::initMenuBar(TRect r) {
    r.b.y = r.a.y + 1;
    return new TMenuBar(r, std::make_shared<TMenu>());
}

/*
 * Supplies the status line's key bindings and the hint that goes with a help context. A single
 * status definition covers all contexts, so the keys stay the same everywhere, while hint looks
 * its text up in a fixed table. createStatusLine cuts the extent it is given down to the bottom
 * row and builds the view there.
 */
#include "shell/hint_status_line.h"

#include <array>
#include <utility>

#include "program/commands.h"
#include "tv/keys.h"

namespace {

struct Hint {
    ushort helpCtx;
    std::string_view text;
};

// Help contexts without an entry (the submenus, About, 1014 and 1015) show
// no hint. Manager-only items keep their hint when the command is disabled,
// so a user learns why the item is grey.
constexpr std::array hints{
    Hint{hcLogin, "Switch to another account"},
    Hint{hcChangePassword, "Change account password"},
    Hint{hcConfigure, "Only available to Program Manager"},
    Hint{hcVideo, "Switch between 25 and 50 line mode"},
    Hint{hcDosShell, "Shell to DOS and return to Ballorum"},
    Hint{hcExit, "Quit Ballorum - Have a nice day!"},
    Hint{hcIssuesAll, "Scan all issues"},
    Hint{hcIssuesCurrent, "Scan all issues on which you have voted"},
    Hint{hcIssuesOpen, "Scan all issues now open for voting"},
    Hint{hcIssuesClosed, "Scan all issues NOT now open for voting"},
    Hint{hcIssuesSettled, "Scan all settled issues (while they last)"},
    Hint{hcIssuesYours, "Scan all issues you have authored"},
    Hint{hcIssuesHistory, "Scan the history of changes to each issue"},
    Hint{hcIssuesReferee, "Scan all elections for which you are the referee"},
    Hint{hcIssueCreate, "Create a new issue"},
    Hint{hcVoterDisplay, "Show a list of all the voters in the system"},
    Hint{hcVoterEdit, "Only available to Account Managers"},
    Hint{hcReadMe, "Display the read.me file"},
    Hint{hcDisplayIssue, "Press ENTER for next issue"},
};

std::vector<TStatusDef> statusDefs() {
    TStatusDef every;
    // The range 0 to 0xFFFF takes in every 16-bit help context, so no second definition is needed.
    every.min = 0;
    every.max = 0xFFFF;
    every.items = {
        TStatusItem{"", kbF10, cmMenu},
        TStatusItem{"", kbF1, cmReadMe},
        TStatusItem{"~Alt-X~ Exit", kbAltX, cmQuit},
    };
    return {std::move(every)};
}

} // namespace

THintStatusLine::THintStatusLine(const TRect& bounds) : TStatusLine(bounds, statusDefs()) {}

// The table is searched from the front and the first match wins; a context without an entry gives
// an empty view. The text returned points into a string literal, so it stays valid after the call.
std::string_view THintStatusLine::hint(ushort aHelpCtx) {
    for (const Hint& h : hints)
        if (h.helpCtx == aHelpCtx) return h.text;
    return {};
}

TStatusLine* createStatusLine(TRect extent) {
    // The lower edge b.y lies just past the last row: an extent from 0 to 25 becomes 24 to 25, one
    // row.
    extent.a.y = extent.b.y - 1;
    return new THintStatusLine(extent);
}

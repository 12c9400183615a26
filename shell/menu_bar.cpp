#include "shell/menu_bar.h"

#include <memory>

#include "program/commands.h"
#include "tv/keys.h"
#include "tv/menus.h"

namespace {

// The trailing blanks of the titles widen the gaps on the bar. An item
// without a shortcut carries its own command number as its key code, so a
// character of that code (Alt and the number on the keypad) chooses it.

std::vector<TMenuItem> systemItems() {
    return {
        menuItem("~L~ogin", cmLogin, cmLogin, hcLogin),
        menuItem("~C~hange password", cmChangePassword, cmChangePassword, hcChangePassword),
        menuLine(),
        menuItem("Con~f~igure", cmConfigure, cmConfigure, hcConfigure),
        menuItem("~V~ideo", cmVideo, cmVideo, hcVideo),
        menuItem("~D~os", cmDosShell, cmDosShell, hcDosShell),
        menuItem("E~x~it", cmQuit, kbAltX, hcExit, "Alt-X"),
    };
}

std::vector<TMenuItem> issuesItems() {
    return {
        menuItem("~A~ll", cmIssuesAll, kbF2, hcIssuesAll, "F2"),
        menuItem("C~u~rrent", cmIssuesCurrent, kbF3, hcIssuesCurrent, "F3"),
        menuItem("~O~pen", cmIssuesOpen, kbF4, hcIssuesOpen, "F4"),
        menuItem("C~l~osed", cmIssuesClosed, cmIssuesClosed, hcIssuesClosed),
        menuItem("~S~ettled", cmIssuesSettled, cmIssuesSettled, hcIssuesSettled),
        menuItem("~Y~ours", cmIssuesYours, cmIssuesYours, hcIssuesYours),
        menuItem("~H~istory", cmIssuesHistory, cmIssuesHistory, hcIssuesHistory),
        menuLine(),
        menuItem("~R~eferee    ", cmIssuesReferee, kbF5, hcIssuesReferee, "F5"),
        menuItem("~C~reate", cmIssueCreate, kbF6, hcIssueCreate, "F6"),
    };
}

std::vector<TMenuItem> votersItems() {
    return {
        menuItem("~D~isplay", cmVoterDisplay, cmVoterDisplay, hcVoterDisplay),
        menuItem("~E~dit", cmVoterEdit, cmVoterEdit, hcVoterEdit),
    };
}

// "~F~ile" only shows F1: the key itself belongs to the status line.
std::vector<TMenuItem> helpItems() {
    return {
        menuItem("~F~ile", cmReadMe, cmReadMe, hcReadMe, "F1"),
        menuLine(),
        menuItem("~A~bout", cmAbout, cmAbout, hcAbout),
    };
}

} // namespace

TMenuBar* createMenuBar(TRect extent) {
    extent.b.y = extent.a.y + 1;
    auto bar = std::make_shared<TMenu>();
    bar->items = {
        subMenu("~S~ystem      ", kbAltS, hcNoContext, systemItems()),
        subMenu("~I~ssues        ", kbAltI, hcNoContext, issuesItems()),
        subMenu("~V~oters     ", kbAltV, hcNoContext, votersItems()),
        subMenu("~H~elp  ", kbAltH, hcNoContext, helpItems()),
    };
    return new TMenuBar(extent, std::move(bar));
}

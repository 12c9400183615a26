// "Player Info": one account's number, name and privileges, one line under
// the other. Each line is a two-row static text whose empty second row the
// next line covers. The password shows only to a program manager, and only
// as one asterisk per character.

#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "accounts/account_change.h"
#include "accounts/voter_dialogs.h"
#include "accounts/voter_select.h"
#include "program/dialog_build.h"
#include "program/workstation.h"
#include "store/privileges.h"
#include "tv/button.h"
#include "tv/dialog.h"
#include "tv/program.h"
#include "tv/static_text.h"

namespace {

struct PrivilegeName {
    std::uint16_t bit;
    const char* text;
};

// The order here is the order on screen, and a bit without an entry is not shown.
constexpr std::array<PrivilegeName, 5> privilegeNames{{
    {store::privProgramManager, "Program Manager"},
    {store::privAccountsManager, "Accounts Manager"},
    {store::privReferee, "Referee"},
    {store::privCreateCategory, "Create Categories"},
    {store::privCreateIssue, "Create Issues"},
}};

std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.resize(width, ' ');
    return text;
}

std::unique_ptr<TDialog> buildPlayerInfo(const ChosenAccount& account, bool showPassword) {
    auto d = std::make_unique<TDialog>(TRect(14, 2, 66, 22), "Player Info");
    int y = 2;
    // Adds a text at row y and moves y down one row, so an optional line leaves no gap when it is
    // left out.
    auto line = [&](const std::string& text) {
        addView<TStaticText>(*d, TRect(4, y, 48, y + 2), text);
        ++y;
    };
    line("ID#       : " + std::to_string(account.number));
    line("Name      : " + padded(account.record.nameText(), 25));
    // Drawn from the stored length alone; the record holds a hash, not the password.
    if (showPassword) line("Password  : " + std::string(account.record.passwordLength, '*'));
    // Leaves a blank row. With the password line, the texts stand on rows 2, 3 and 4 and the
    // privileges start on row 6; without it they start on row 5.
    ++y;
    addView<TStaticText>(*d, TRect(4, y, 34, y + 1), "Privilege:");
    const std::uint16_t word = account.record.privileges;
    // y still points at the label's row, so the first privilege held stands beside the label and
    // the others follow below. All five starting on row 6 end on row 10, well above the button on
    // row 17.
    for (const PrivilegeName& p : privilegeNames) {
        if ((word & p.bit) == 0) continue;
        addView<TStaticText>(*d, TRect(16, y, 42, y + 2), p.text);
        ++y;
    }
    addView<TButton>(*d, TRect(20, 17, 26, 19), "~O~K", cmOK, bfDefault);
    return d;
}

} // namespace

void showVoter(TProgram& app, Workstation& ws) {
    if (selectVoter(app, ws, voterBrowseMode, "Player Data") != cmOK) return;
    // The list only supplies the choice; the record is read anew, so the dialog shows what the
    // file holds now.
    const std::optional<ChosenAccount> account = readChosenAccount(app, ws);
    if (!account) return;
    // The viewer's privilege decides this, not that of the account being shown.
    const bool programManager = (ws.currentUser.privileges & store::privProgramManager) != 0;
    auto d = buildDialog([&] { return buildPlayerInfo(*account, programManager); });
    runDialog(app, *d);
}

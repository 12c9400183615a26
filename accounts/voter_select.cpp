// The voter selection list. The header rows label the mark columns of the
// rows below: the list draws row position p at dialog column p + 2, so the
// marks (positions 27 to 31) stand in columns 29 to 33, and each header's
// corner sits over its mark. The list is cut at its right edge: browse shows
// all five marks, referee mode the first three, invitations the names only;
// the account number is never shown.

#include "accounts/voter_select.h"

#include <memory>
#include <optional>
#include <string>

#include "program/dialog_build.h"
#include "program/workstation.h"
#include "store/names_file.h"
#include "store/privileges.h"
#include "store/voter_line.h"
#include "tv/button.h"
#include "tv/dialog.h"
#include "tv/list_viewer.h"
#include "tv/msgbox.h"
#include "tv/program.h"
#include "tv/scroll_bar.h"
#include "tv/static_text.h"

namespace {

// Code page 437: 0xC4 a horizontal line, 0xBF a corner, 0xB3 a bar. Each is
// one row; the static text's wrapping decides what of it shows.
constexpr const char* createIssueHeader =
    "Create Issue\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF";
constexpr const char* createCategoryHeader =
    "Create Category\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF\xB3";
constexpr const char* refereesHeader =
    "Referees\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF\xB3\xB3";
constexpr const char* accountManagersHeader =
    "AccountManagers\xC4\xC4\xC4\xC4\xC4\xC4\xBF\xB3\xB3\xB3";
constexpr const char* programManagerHeader =
    "ProgramManager\xC4\xC4\xC4\xC4\xC4\xC4\xBF\xB3\xB3\xB3\xB3";

struct VoterDialog {
    std::unique_ptr<TDialog> dialog;
    TListBox* list = nullptr;
};

VoterDialog buildVoterDialog(Workstation& ws, std::int16_t mode, const std::string& title) {
    const bool browse = mode > 0;
    const bool invitation = mode < 0;
    const int w = browse ? 2 : 0;
    const int k = invitation ? 3 : 0;

    VoterDialog d{std::make_unique<TDialog>(TRect(16, 1, 49 + w - k, 22), title)};
    TDialog& dialog = *d.dialog;
    if (browse) {
        addView<TStaticText>(dialog, TRect(9, 1, 34, 2), createIssueHeader);
        addView<TStaticText>(dialog, TRect(9, 2, 34, 3), createCategoryHeader);
    }
    if (!invitation) {
        addView<TStaticText>(dialog, TRect(9, w + 1, w + 32, w + 2), refereesHeader);
        addView<TStaticText>(dialog, TRect(9, w + 2, w + 32, w + 3), accountManagersHeader);
        addView<TStaticText>(dialog, TRect(9, w + 3, w + 32, w + 4), programManagerHeader);
    } else {
        addView<TStaticText>(dialog, TRect(9, 2, 32, 3), "Send invitations to:");
    }
    TScrollBar* bar = dialog.standardScrollBar(sbVertical | sbHandleKeyboard);
    d.list = addView<TListBox>(dialog, TRect(1, w + 4, w + 32 - k, 16), ushort{1}, bar);
    d.list->newList(&ws.voterList);
    d.list->focusItemNum(ws.voterFocus);
    addView<TButton>(dialog, TRect(4, 18, 13, 20), "~C~ancel", cmCancel, bfNormal);
    addView<TButton>(dialog, TRect(16, 18, 25, 20), "~O~K", cmOK, bfDefault);
    d.list->select(); // the arrows move through the list at once
    return d;
}

// Whether the account of a voter line holds the referee mark as its record
// reads now: the mark may have been granted or taken away elsewhere since
// the list was read. A record that cannot be read now is judged by its line.
bool isReferee(const Workstation& ws, const std::string& line) {
    const std::optional<std::int32_t> n = store::accountNumberOf(line);
    if (!n) return false;
    try {
        const std::optional<store::AccountRecord> record = ws.names.readAccount(*n);
        if (!record) return false;
        return (record->privileges & store::privReferee) != 0;
    } catch (const store::NamesFileError&) {
        return line.size() > store::voterLineRefereePosition &&
               line[store::voterLineRefereePosition] == 'X';
    }
}

} // namespace

ushort selectVoter(TProgram& app, Workstation& ws, std::int16_t mode, const std::string& title) {
    // Accounts opened and changed elsewhere since are shown as they are now.
    const std::string voterCount = ws.voterCountText;
    ws.followVoterLines();
    if (ws.voterCountText != voterCount) ws.redrawInfoPanel();
    VoterDialog d = buildDialog([&] { return buildVoterDialog(ws, mode, title); });
    for (;;) {
        if (runDialog(app, *d.dialog) != cmOK) return cmCancel;
        const ccIndex row = d.list->focused;
        if (row < 0 || row >= ws.voterList.getCount()) return cmCancel; // an empty list
        const std::string line(ws.voterList.at(row));
        // A refused row is not a choice: Cancel after it leaves both as
        // they were.
        if (mode == voterRefereeMode && !isReferee(ws, line)) {
            messageBox(app, "Not a referee!  Choose again....", mfError | mfOKButton);
            continue;
        }
        ws.voterFocus = static_cast<std::uint16_t>(row);
        ws.chosenVoterLine = line;
        return cmOK;
    }
}

// "Edit Player Info": an account's name and privileges, and for a program
// manager its password.
//
// What is saved is what the user changed, applied to the record as the file
// holds it at the save under the record's lock: a password that its owner
// set meanwhile, or a box another manager ticked, survives. Only a program
// manager can give or take the program manager privilege (else an accounts
// manager could make itself one and then set every password), and a name
// that another account's name begins with, or that begins another's, is
// refused, since the log-in finds only the first account whose name begins
// with the typed text. An empty name is allowed: it shuts the account out.

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/account_change.h"
#include "accounts/password_line.h"
#include "accounts/secure_clear.h"
#include "accounts/voter_dialogs.h"
#include "accounts/voter_select.h"
#include "platform/file_error.h"
#include "program/dialog_build.h"
#include "program/workstation.h"
#include "store/name_match.h"
#include "store/privileges.h"
#include "tv/button.h"
#include "tv/cluster.h"
#include "tv/dialog.h"
#include "tv/input_line.h"
#include "tv/label.h"
#include "tv/msgbox.h"
#include "tv/program.h"

namespace {

constexpr int nameCapacity = 25; // 24 characters and the terminator
constexpr int programManagerItem = 4;

// The dialog's data record, in the order of its views.
struct EditPlayerData {
    char name[nameCapacity] = {};
    char password[TPasswordLine::capacity] = {}; // asterisks only: the field keeps what is typed
    ushort privileges = 0;
};
static_assert(sizeof(EditPlayerData) == nameCapacity + TPasswordLine::capacity + sizeof(ushort));

struct EditDialog {
    std::unique_ptr<TDialog> dialog;
    TInputLine* name = nullptr;
    TPasswordLine* password = nullptr;
    TCheckBoxes* privileges = nullptr;
};

EditDialog buildEditDialog(bool programManager) {
    EditDialog d{std::make_unique<TDialog>(TRect(14, 2, 66, 22), "Edit Player Info")};
    TDialog& dialog = *d.dialog;
    d.name = addView<TInputLine>(dialog, TRect(18, 2, 44, 3), nameCapacity);
    addView<TLabel>(dialog, TRect(4, 2, 16, 3), "Name      :", d.name);
    d.password = addView<TPasswordLine>(dialog, TRect(18, 4, 44, 5));
    if (!programManager) d.password->hide();
    addView<TLabel>(dialog, TRect(4, 4, 16, 5), "Password  :", d.password);
    d.privileges = addView<TCheckBoxes>(
        dialog, TRect(8, 7, 34, 12),
        std::vector<std::string>{"Create ~B~ets", "Create ~C~ategories", "~R~eferee",
                                 "~A~ccounts Manager", "~P~rogram Manager"});
    if (!programManager) d.privileges->enableMask &= ~(1u << programManagerItem);
    addView<TLabel>(dialog, TRect(4, 6, 16, 7), "Privilege:", d.privileges);
    addView<TButton>(dialog, TRect(38, 13, 48, 15), "~C~ancel", cmCancel, bfNormal);
    addView<TButton>(dialog, TRect(38, 17, 48, 19), "~O~K    ", cmOK, bfDefault);
    d.name->select();
    return d;
}

// What the user asked for, against what the dialog showed.
struct Edit {
    std::string shownName;
    std::string name;
    std::uint16_t shownWord;
    std::uint16_t word;
    std::uint16_t changeable; // the bits this user may change
    std::optional<store::AccountRecord> password;

    bool renames() const { return name != shownName; }
    // The bits the user changed go onto stored; the others keep what the
    // file holds now.
    std::uint16_t mergedWord(std::uint16_t stored) const {
        const auto changed = static_cast<std::uint16_t>((shownWord ^ word) & changeable);
        return static_cast<std::uint16_t>((stored & ~changed) | (word & changed));
    }
};

// Why a new name is refused: another account holds it, or the log-in,
// which finds the first account whose name begins with the typed text,
// could no longer reach one of the two accounts.
enum class NameClash { none, same, prefix };

// Thrown from within the save to leave the record unwritten.
struct NameRefused {
    NameClash clash;
};

NameClash nameClash(std::string_view held, std::string_view name) {
    if (held.empty()) return NameClash::none; // a shut-out account is reached by no name
    if (store::sameName(held, name)) return NameClash::same;
    if (store::nameBeginsWith(held, name) || store::nameBeginsWith(name, held))
        return NameClash::prefix;
    return NameClash::none;
}

// The names as the file holds them now, against the new name of account n.
NameClash clashElsewhere(Workstation& ws, std::int32_t n, const std::string& name) {
    if (name.empty()) return NameClash::none;
    const std::vector<store::AccountRecord> accounts = ws.names.readAllAccounts();
    NameClash found = NameClash::none;
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        if (static_cast<std::int32_t>(i) == n) continue;
        const NameClash c = nameClash(accounts[i].nameText(), name);
        if (c == NameClash::same) return c;
        if (c == NameClash::prefix) found = c;
    }
    return found;
}

// Answers whether the dialog is done: saved, or a failure told. False when
// the name is refused and the dialog is to be offered again.
bool save(TProgram& app, Workstation& ws, std::int32_t n, const Edit& edit) {
    try {
        // A rename holds every name still until it is written: checked
        // under the count's lock, no other account can take the name
        // meanwhile.
        saveAccountChange(
            app, ws, n,
            [&](store::AccountRecord& record) {
                if (edit.renames()) {
                    const NameClash clash = clashElsewhere(ws, n, edit.name);
                    if (clash != NameClash::none) throw NameRefused{clash};
                    record.setName(edit.name);
                }
                record.privileges = edit.mergedWord(record.privileges);
                if (edit.password) copyPassword(record, *edit.password);
            },
            edit.renames() ? SaveScope::allNames : SaveScope::record);
    } catch (const NameRefused& refused) {
        messageBox(app,
                   refused.clash == NameClash::same
                       ? "Another account holds this name."
                       : "Another account's name begins with this name, or this name with theirs.",
                   mfError | mfOKButton);
        return false;
    }
    return true;
}

} // namespace

void editVoter(TProgram& app, Workstation& ws) {
    if (selectVoter(app, ws, voterBrowseMode, "Edit Voters") != cmOK) return;
    const std::optional<ChosenAccount> account = readChosenAccount(app, ws);
    if (!account) return;
    const bool programManager = (ws.currentUser.privileges & store::privProgramManager) != 0;

    EditDialog d = buildDialog([&] { return buildEditDialog(programManager); });
    Edit edit;
    edit.shownName = account->record.nameText().substr(0, nameCapacity - 1);
    edit.shownWord = account->record.privileges;
    edit.changeable =
        programManager ? 0xFFFF : static_cast<std::uint16_t>(~store::privProgramManager);
    EditPlayerData data;
    edit.shownName.copy(data.name, sizeof data.name - 1);
    data.privileges = edit.shownWord;
    d.password->clearCaptured();

    // Offered again after a refused name, the dialog shows what the user
    // left in it: the record came back from the views.
    for (;;) {
        if (runDialog(app, *d.dialog, data) != cmOK) break;
        edit.name.assign(data.name, strnlen(data.name, sizeof data.name));
        edit.word = data.privileges;
        edit.password.reset();
        if (programManager && !d.password->captured.empty()) {
            edit.password = hashedPassword(app, ws, d.password->captured);
            if (!edit.password) break;
        }
        if (save(app, ws, account->number, edit)) break;
    }
    d.password->clearCaptured();
}

// "New Password": the logged-in user's own password, typed twice alike.
// Closing the confirmation with Esc or the close box changes nothing. The
// password is stored in its hashed form onto the record as the file holds
// it, so a name or privileges set meanwhile by a manager survive.

#include <memory>
#include <optional>

#include "accounts/account_change.h"
#include "accounts/password_line.h"
#include "accounts/secure_clear.h"
#include "accounts/voter_dialogs.h"
#include "program/dialog_build.h"
#include "program/workstation.h"
#include "tv/button.h"
#include "tv/dialog.h"
#include "tv/label.h"
#include "tv/msgbox.h"
#include "tv/program.h"
#include "tv/static_text.h"

namespace {

struct PasswordDialog {
    std::unique_ptr<TDialog> dialog;
    TPasswordLine* password = nullptr;
};

PasswordDialog buildPasswordDialog() {
    PasswordDialog d{std::make_unique<TDialog>(TRect(20, 10, 58, 22), "New Password")};
    addView<TButton>(*d.dialog, TRect(14, 9, 20, 11), "~O~K", cmOK, bfDefault);
    d.password = addView<TPasswordLine>(*d.dialog, TRect(10, 5, 26, 6));
    addView<TLabel>(*d.dialog, TRect(4, 3, 34, 4), "Please enter a new password:", d.password);
    d.password->select();
    return d;
}

// The password typed twice alike; empty when the user gave none, gave up or
// typed two different ones (after saying so).
void askPasswordTwice(TProgram& app, PasswordDialog& d, SecretText& password) {
    d.password->clearCaptured();
    if (runDialog(app, *d.dialog) != cmOK) return;
    if (d.password->captured.empty()) return;
    SecretText first(d.password->captured);

    buildDialog([&] {
        return addView<TStaticText>(*d.dialog, TRect(4, 1, 34, 2), "\x03RE-ENTER TO CONFIRM");
    });
    d.password->setText("");
    d.password->clearCaptured();
    const bool confirmedRun = runDialog(app, *d.dialog) == cmOK;
    const bool alike = d.password->captured == first.text;
    d.password->clearCaptured();
    if (!confirmedRun) return;
    if (!alike) {
        messageBox(app, passwordNotConfirmedText, mfError | mfOKButton);
        return;
    }
    password.text.assign(first.text);
}

} // namespace

void changePassword(TProgram& app, Workstation& ws) {
    SecretText password;
    {
        PasswordDialog d = buildDialog(buildPasswordDialog);
        askPasswordTwice(app, d, password);
    }
    if (password.text.empty()) return;
    const std::optional<store::AccountRecord> hashed = hashedPassword(app, ws, password.text);
    if (!hashed) return;
    saveAccountChange(app, ws, ws.currentUser.accountNumber,
                      [&](store::AccountRecord& record) { copyPassword(record, *hashed); });
}

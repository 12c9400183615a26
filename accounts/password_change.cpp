// "New Password": the logged-in user's own password, typed twice alike.
// Closing the confirmation with Esc or the close box changes nothing. The
// password is stored in its hashed form onto the record as the file holds
// it, so a name or privileges set meanwhile by a manager survive.

#include <optional>

#include "accounts/account_change.h"
#include "accounts/password_entry.h"
#include "accounts/password_line.h"
#include "accounts/secure_clear.h"
#include "accounts/voter_dialogs.h"
#include "program/dialog_build.h"
#include "program/workstation.h"
#include "tv/dialog.h"
#include "tv/msgbox.h"
#include "tv/program.h"

namespace {

// The password typed twice alike; empty when the user gave none, gave up or
// typed two different ones (after saying so).
void askPasswordTwice(TProgram& app, PasswordDialog& d, SecretText& password) {
    d.password->clearCaptured();
    if (runDialog(app, *d.dialog) != cmOK) return;
    if (d.password->captured.empty()) return;
    SecretText first(d.password->captured);
    const Confirmation again = confirmPassword(app, d, first.text);
    if (again.command != cmOK) return;
    if (!again.alike) {
        messageBox(app, passwordNotConfirmedText, mfError | mfOKButton);
        return;
    }
    password.text.assign(first.text);
}

} // namespace

void changePassword(TProgram& app, Workstation& ws) {
    SecretText password;
    {
        PasswordDialog d = buildDialog(
            [] { return buildPasswordDialog("New Password", "Please enter a new password:", 34); });
        askPasswordTwice(app, d, password);
    }
    if (password.text.empty()) return;
    const std::optional<store::AccountRecord> hashed = hashedPassword(app, ws, password.text);
    if (!hashed) return;
    saveAccountChange(app, ws, ws.currentUser.accountNumber,
                      [&](store::AccountRecord& record) { copyPassword(record, *hashed); });
}

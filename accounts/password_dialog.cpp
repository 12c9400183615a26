// The password of an account on file.

#include "accounts/login_stages.h"
#include "accounts/password_entry.h"
#include "accounts/password_line.h"
#include "program/dialog_build.h"
#include "program/workstation.h"
#include "store/password_hash.h"
#include "store/privileges.h"
#include "tv/dialog.h"
#include "tv/program.h"

namespace {

// A hash that cannot be computed is kept apart from a wrong password: it ends the log-in with the
// error's own text instead of returning false.
bool opens(TProgram& app, const Workstation& ws, const store::AccountRecord& record,
           const std::string& typed) {
    try {
        return store::passwordMatches(record, typed, ws.passwordCost);
    } catch (const store::PasswordHashError& e) {
        refuseLogIn(app, e.what());
    }
}

} // namespace

CurrentUser checkPassword(TProgram& app, Workstation& ws, std::int32_t n,
                          const store::AccountRecord& record) {
    // Account 0 is the group's first account: whatever its stored word
    // says, it always has every privilege.
    const bool manager = n == 0;
    // Filled in before the password is checked because the dialog takes its title from it; it is
    // returned only after a match. The name is the stored one, so someone who typed just its
    // beginning sees it in full.
    CurrentUser user{static_cast<std::int16_t>(n), record.nameText(),
                     manager ? store::allPrivileges
                             : static_cast<std::uint16_t>(record.privileges)};

    PasswordDialog d = buildDialog([&] {
        return buildPasswordDialog(user.name, "Please enter your password:", 36,
                                   manager ? "\x03*** MANAGER ***" : "");
    });
    d.password->clearCaptured();
    if (runDialog(app, *d.dialog) == cmCancel) abandonLogIn();
    const bool matched = opens(app, ws, record, d.password->captured);
    // Wiped before the result is acted on, so the typed password is gone while the error box is
    // open.
    d.password->clearCaptured();
    if (!matched) refuseLogIn(app, "Sorry, wrong password...");
    return user;
}

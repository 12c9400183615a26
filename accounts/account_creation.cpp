// Opening a new account. The new-account privileges are claimed from the
// setup file under its lock, so two accounts created at once cannot both
// receive the manager bits; the record then goes after the last account
// under the names file's count lock. Nothing is written when either step is
// refused.

#include <cstdint>

#include "accounts/login.h"
#include "accounts/login_stages.h"
#include "accounts/workstation.h"
#include "platform/file_error.h"
#include "store/names_file.h"
#include "store/password_hash.h"
#include "store/privileges.h"
#include "store/setup_file.h"
#include "store/setup_record.h"

namespace {

std::uint16_t claimPrivileges(TProgram& app, Workstation& ws) {
    const store::PrivilegeClaim claim =
        store::claimNewAccountPrivileges(ws.paths.setupPath, ws.waitPolicy, ws.sys);
    switch (claim.status) {
    case store::SaveStatus::saved:
        break;
    case store::SaveStatus::busy:
        refuseLogIn(app, "The setup file is busy. No account was created; please try again.");
    case store::SaveStatus::failed:
        // Without the claim written, every later account would receive the
        // manager bits as well.
        refuseLogIn(app, "The setup file cannot be written. No account was created.");
    }
    // The settings this workstation holds follow the file, so a later save
    // of the configuration does not bring the manager bits back.
    ws.setup.newAccountPrivileges =
        static_cast<std::uint16_t>(claim.privileges & store::managerBitsCleared);
    return claim.privileges;
}

std::int16_t appendRecord(TProgram& app, Workstation& ws, const store::AccountRecord& record) {
    store::AppendResult result;
    try {
        result = ws.names.appendAccount(record);
    } catch (const platform::FileError&) {
        failNamesFile(app);
    }
    switch (result.status) {
    case store::AppendStatus::appended:
        break;
    case store::AppendStatus::busy:
        refuseLogIn(app, "The names file is busy. No account was created; please try again.");
    case store::AppendStatus::full:
        refuseLogIn(app, "No more accounts can be opened.");
    case store::AppendStatus::damaged:
        refuseLogIn(app, "The names file is damaged. No account was created.");
    }
    return result.accountNumber;
}

} // namespace

CurrentUser createAccount(TProgram& app, Workstation& ws, const std::string& typedName,
                          const SecretText& password) {
    store::AccountRecord record;
    record.setName(typedName);
    try {
        store::setPassword(record, password.text, ws.passwordCost);
    } catch (const store::PasswordHashError& e) {
        refuseLogIn(app, e.what());
    }
    const std::uint16_t privileges = claimPrivileges(app, ws);
    record.privileges = privileges;
    const std::int16_t number = appendRecord(app, ws, record);
    addVoterLine(ws, number, record);
    // Account 0 always has every privilege, also when the setup file no
    // longer offered them all.
    return CurrentUser{number, record.nameText(), number == 0 ? store::allPrivileges : privileges};
}

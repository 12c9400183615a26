// Opening a new account. The record goes after the last account under the
// names file's count lock, and the new-account privileges are claimed from
// the setup file within that same hold: the claims come in the order of the
// account numbers, so of two accounts opened at once only the one that
// becomes account 0 can receive the manager bits. What the log-in decided
// before its dialogs is decided again within that hold: the name is still
// free (another workstation may have opened it meanwhile) and new accounts
// are still allowed. Nothing is written to either file when a step is
// refused.

#include <cstdint>
#include <vector>

#include "accounts/login.h"
#include "accounts/login_stages.h"
#include "program/workstation.h"
#include "store/name_match.h"
#include "store/names_file.h"
#include "store/outcome_text.h"
#include "store/password_hash.h"
#include "store/privileges.h"
#include "store/setup_file.h"
#include "store/setup_record.h"

namespace {

// Why the completion under the count lock declined.
struct Declined {
    bool nameTaken = false;
    bool disallowed = false;
    bool setupBusy = false; // the setup file's lock stayed busy
};

// Runs under the names file's count lock: the log-in's own rule, that a
// name an existing name begins with logs in to that account, applied to
// the names as they stand now.
bool nameStillFree(const std::vector<store::AccountRecord>& accounts,
                   const std::string& typedName) {
    for (const store::AccountRecord& held : accounts)
        if (store::nameBeginsWith(held.nameText(), typedName)) return false;
    return true;
}

// Runs under the names file's count lock, once the slot is known: a lost
// setup file gives the first account of an empty names file every
// privilege, and any later one none of the manager bits.
bool claimPrivileges(Workstation& ws, store::AccountRecord& record, bool accountsExist,
                     Declined& declined) {
    const store::PrivilegeClaim claim =
        store::claimNewAccountPrivileges(ws.paths.setupPath, accountsExist, ws.fileOptions);
    if (claim.status == store::Outcome::busy) {
        declined.setupBusy = true;
        return false;
    }
    if (claim.disallowed) {
        declined.disallowed = true;
        return false;
    }
    record.privileges = claim.privileges;
    // The settings this workstation holds follow the file, so a later save
    // of the configuration does not bring the manager bits back.
    ws.setup.newAccountPrivileges =
        static_cast<std::uint16_t>(claim.privileges & store::managerBitsCleared);
    return true;
}

[[noreturn]] void refuseUnwrittenClaim(TProgram& app) {
    // Without the claim written, every later account would receive the
    // manager bits as well.
    refuseLogIn(app, "The setup file cannot be written. No account was created.");
}

[[noreturn]] void refuseDeclined(TProgram& app, Workstation& ws, const std::string& typedName,
                                 const Declined& declined) {
    if (declined.nameTaken)
        refuseLogIn(app, "Another workstation has just opened this name. No account was created.");
    if (declined.disallowed) showNoAccountNotice(app, typedName, std::string(ws.accountLine(0)));
    if (declined.setupBusy)
        refuseLogIn(app, "The setup file is busy. No account was created; please try again.");
    refuseUnwrittenClaim(app);
}

// Stores record, completed with its privileges; answers its number.
std::int16_t appendRecord(TProgram& app, Workstation& ws, const std::string& typedName,
                          store::AccountRecord& record) {
    Declined declined;
    store::AppendResult result;
    try {
        result = ws.names.appendAccount(record, [&](store::AccountRecord& held) {
            const std::vector<store::AccountRecord> accounts = ws.names.readAllAccounts();
            if (!nameStillFree(accounts, typedName)) {
                declined.nameTaken = true;
                return false;
            }
            if (!claimPrivileges(ws, held, !accounts.empty(), declined)) return false;
            record.privileges = held.privileges;
            return true;
        });
    } catch (const store::NamesFileError&) {
        failNamesFile(app);
    } catch (const store::SetupWriteError&) {
        refuseUnwrittenClaim(app);
    }
    switch (result.status) {
    case store::Outcome::done:
        return result.accountNumber;
    case store::Outcome::busy:
        refuseLogIn(app, "The names file is busy. No account was created; please try again.");
    case store::Outcome::damaged:
        refuseDamagedNames(app);
    case store::Outcome::declined:
        refuseDeclined(app, ws, typedName, declined);
    default: // accountsFull
        refuseLogIn(app, store::outcomeText(result.status));
    }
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
    const std::int16_t number = appendRecord(app, ws, typedName, record);
    ws.addVoterLine(number, record);
    // Account 0 always has every privilege, also when the setup file no
    // longer offered them all.
    const std::uint16_t privileges = record.privileges;
    return CurrentUser{number, record.nameText(), number == 0 ? store::allPrivileges : privileges};
}

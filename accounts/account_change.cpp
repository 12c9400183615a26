/*
 * Reads the chosen account and writes changes to a single account, turning the store's exceptions
 * and outcomes into an error box plus an empty or false result. A password change calls
 * hashedPassword first, so the hash is made before saveAccountChange takes the lock, and then
 * hands over copyPassword as the change to apply.
 */
#include "accounts/account_change.h"

#include <algorithm>

#include "program/workstation.h"
#include "store/names_file.h"
#include "store/password_hash.h"
#include "store/voter_line.h"
#include "tv/msgbox.h"

namespace {

void tell(TProgram& app, const char* text) {
    messageBox(app, text, mfError | mfOKButton);
}

} // namespace

std::optional<ChosenAccount> readChosenAccount(TProgram& app, Workstation& ws) {
    std::optional<store::AccountRecord> record;
    const std::optional<std::int32_t> chosen = store::accountNumberOf(ws.chosenVoterLine);
    try {
        if (chosen) record = ws.names.readAccount(*chosen);
    } catch (const store::NamesFileError&) {
        record.reset();
    }
    // A chosen line that yields no number, a read error and a record not found all arrive here as
    // an empty record, so one message covers them. Past this test chosen holds a number and may be
    // dereferenced.
    if (!record) {
        tell(app, "This account cannot be read from the names file.");
        return std::nullopt;
    }
    return ChosenAccount{*chosen, *record};
}

bool saveAccountChange(TProgram& app, Workstation& ws, std::int32_t n,
                       const std::function<void(store::AccountRecord&)>& change, SaveScope scope) {
    store::Outcome status;
    try {
        status = scope == SaveScope::allNames ? ws.names.updateAccountExclusively(n, change)
                                              : ws.names.updateAccount(n, change);
    } catch (const store::NamesFileError&) {
        tell(app, "The names file cannot be written. Nothing was saved.");
        return false;
    }
    switch (status) {
    case store::Outcome::done:
        return true;
    case store::Outcome::busy:
        tell(app, "The names file is busy. Nothing was saved; please try again.");
        return false;
    default: // noSuchAccount
        break;
    }
    tell(app, "This account is no longer in the names file. Nothing was saved.");
    return false;
}

std::optional<store::AccountRecord> hashedPassword(TProgram& app, const Workstation& ws,
                                                   const std::string& typed) {
    store::AccountRecord hashed;
    try {
        store::setPassword(hashed, typed, ws.passwordCost);
    } catch (const store::PasswordHashError& e) {
        tell(app, e.what());
        return std::nullopt;
    }
    return hashed;
}

void copyPassword(store::AccountRecord& to, const store::AccountRecord& from) {
    // Length, hash and salt have to travel together: a hash can only be checked with the salt it
    // was made with. The name and privileges of to are left alone.
    to.passwordLength = from.passwordLength;
    std::copy(std::begin(from.password), std::end(from.password), std::begin(to.password));
    std::copy(std::begin(from.salt), std::end(from.salt), std::begin(to.salt));
}

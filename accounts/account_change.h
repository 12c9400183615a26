#pragma once
// Reading and changing one account for the voter dialogs and the password
// change. A change is never a record copy written back whole: it is applied
// to the record as the file holds it under the record's lock, so what
// another workstation wrote meanwhile to the fields it leaves alone stays.
// Every failure is told to the user in an error box; the record then stays
// as it was.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "store/account_record.h"

class TProgram;
class Workstation;

inline constexpr const char* passwordNotConfirmedText = "Password not confirmed.";

struct ChosenAccount {
    std::int32_t number;
    store::AccountRecord record;
};

// The account the voter list chose last (ws.chosenVoterLine), read from the
// file; none, after an error box, when it cannot be read.
std::optional<ChosenAccount> readChosenAccount(TProgram& app, Workstation& ws);

// What a change holds while it runs: the record, or the names file's count
// as well, so that no account is added or renamed meanwhile (a rename that
// must not repeat another account's name).
enum class SaveScope { record, allNames };

// Applies change to account n under the lock of its record and writes it,
// flushed, before the lock goes. Answers whether it was saved; when not
// (busy, an I/O failure, no such account) the user has been told. What
// change throws other than file errors passes to the caller, with nothing
// written.
bool saveAccountChange(TProgram& app, Workstation& ws, std::int32_t n,
                       const std::function<void(store::AccountRecord&)>& change,
                       SaveScope scope = SaveScope::record);

// A record holding only the stored form of typed (its length, hash and
// salt); none, after an error box, when the hash cannot be made.
std::optional<store::AccountRecord> hashedPassword(TProgram& app, const Workstation& ws,
                                                   const std::string& typed);
// Copies the stored password of from (length, hash and salt) into to.
void copyPassword(store::AccountRecord& to, const store::AccountRecord& from);

#pragma once
// The steps of the log-in, one dialog each. Every step that the user
// abandons, and every refusal, ends the program (platform::ProgramExit).

#include <cstdint>
#include <string>
#include <string_view>

#include "accounts/secure_clear.h"
#include "program/current_user.h"
#include "store/account_record.h"

class TProgram;
class Workstation;

// Ends the log-in, and with it the program, without a message.
[[noreturn]] void abandonLogIn();
// Shows text in an error box, then ends the program.
[[noreturn]] void refuseLogIn(TProgram& app, std::string_view text);
// The names file could not be read or written.
[[noreturn]] void failNamesFile(TProgram& app);
// Tells that the names file's count does not fit its size.
void tellNamesDamaged(TProgram& app);
// Tells that, then ends the log-in: no account is created on a damaged file.
[[noreturn]] void refuseDamagedNames(TProgram& app);

// The "TALVOX Log In" dialog: the full name typed, never empty.
std::string askLoginName(TProgram& app);

// The notice for a name not on file while new accounts are disallowed;
// firstAccountLine is the voter line of account 0 (empty when there is none).
[[noreturn]] void showNoAccountNotice(TProgram& app, const std::string& typedName,
                                      const std::string& firstAccountLine);
// Asks whether to open an account under typedName; returns only on Yes.
void offerNewAccount(TProgram& app, const std::string& typedName, bool firstAccount);
// The "New Account" dialog: a password typed twice alike, never empty.
void askNewPassword(TProgram& app, SecretText& password);
// Stores the new account and answers who is now logged in.
CurrentUser createAccount(TProgram& app, Workstation& ws, const std::string& typedName,
                          const SecretText& password);

// The password dialog of account n; returns only when the password opens
// record. Answers who is now logged in.
CurrentUser checkPassword(TProgram& app, Workstation& ws, std::int32_t n,
                          const store::AccountRecord& record);

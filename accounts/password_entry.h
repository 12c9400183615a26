#pragma once
// The dialogs that ask for a password (the log-in's, the new account's and
// the password change's): a title, a heading on row 1 where one is given,
// the prompt on row 3 labelling the password line, and OK. Heading and
// prompt end at the same column, so a centred heading stands over the
// prompt.

#include <memory>
#include <string>
#include <string_view>

#include "tv/dialog.h"
#include "tv/types.h"

class TPasswordLine;
class TProgram;

struct PasswordDialog {
    std::unique_ptr<TDialog> dialog;
    TPasswordLine* password = nullptr;
    int textRight = 0; // the column where heading and prompt end
};

// Built inside buildDialog; heading may be empty.
PasswordDialog buildPasswordDialog(const std::string& title, std::string_view prompt, int textRight,
                                   std::string_view heading = {});

struct Confirmation {
    ushort command; // what closed the dialog
    bool alike;     // the same password typed again
};

// Shows d once more, headed "RE-ENTER TO CONFIRM" with its line emptied, to
// confirm the password first typed. The text typed is wiped before this
// returns.
Confirmation confirmPassword(TProgram& app, PasswordDialog& d, const std::string& first);

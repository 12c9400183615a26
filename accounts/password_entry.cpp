/*
 * Builds the password dialog and runs it a second time for confirmation. The caller runs it once,
 * copies the captured text, then passes the same PasswordDialog and that copy to confirmPassword.
 */
#include "accounts/password_entry.h"

#include "accounts/password_line.h"
#include "program/dialog_build.h"
#include "tv/button.h"
#include "tv/dialog.h"
#include "tv/label.h"
#include "tv/static_text.h"

namespace {

void addHeading(PasswordDialog& d, std::string_view heading) {
    addView<TStaticText>(*d.dialog, TRect(4, 1, d.textRight, 2), std::string(heading));
}

} // namespace

PasswordDialog buildPasswordDialog(const std::string& title, std::string_view prompt, int textRight,
                                   std::string_view heading) {
    PasswordDialog d{std::make_unique<TDialog>(TRect(20, 10, 58, 22), title), nullptr, textRight};
    addView<TButton>(*d.dialog, TRect(14, 9, 20, 11), "~O~K", cmOK, bfDefault);
    if (!heading.empty()) addHeading(d, heading);
    d.password = addView<TPasswordLine>(*d.dialog, TRect(10, 5, 26, 6));
    addView<TLabel>(*d.dialog, TRect(4, 3, textRight, 4), std::string(prompt), d.password);
    d.password->select();
    return d;
}

Confirmation confirmPassword(TProgram& app, PasswordDialog& d, const std::string& first) {
    buildDialog([&] { addHeading(d, "\x03RE-ENTER TO CONFIRM"); });
    // setText empties only the asterisks on screen. The characters typed are in captured, and
    // unless that is cleared too the second entry would be added to the first.
    d.password->setText("");
    d.password->clearCaptured();
    const ushort command = runDialog(app, *d.dialog);
    // Compared whatever closed the dialog, so alike can be true after Esc; a caller to whom that
    // matters must test command too.
    const bool alike = d.password->captured == first;
    d.password->clearCaptured();
    return {command, alike};
}

// The dialogs of a name that is not on file: the notice when new accounts
// are disallowed, the offer of a new account, and the new password.

#include <memory>
#include <string>

#include "accounts/account_change.h"
#include "accounts/login_stages.h"
#include "accounts/password_entry.h"
#include "accounts/password_line.h"
#include "program/dialog_build.h"
#include "tv/button.h"
#include "tv/dialog.h"
#include "tv/program.h"
#include "tv/static_text.h"

namespace {

const TRect nameNoticeBounds(16, 10, 62, 22);

// "Please notify %24s": the line is right-aligned in 24 columns when shorter.
// The row shows the first account's padded name; its marks and number wrap
// out of sight.
std::string notifyText(const std::string& firstAccountLine) {
    std::string text = "Please notify ";
    if (firstAccountLine.size() < 24) text.append(24 - firstAccountLine.size(), ' ');
    return text + firstAccountLine;
}

std::unique_ptr<TDialog> buildNoAccountNotice(const std::string& typedName,
                                              const std::string& firstAccountLine) {
    auto d = std::make_unique<TDialog>(nameNoticeBounds, typedName);
    addView<TButton>(*d, TRect(12, 8, 18, 10), "~O~K", cmOK, bfDefault);
    addView<TStaticText>(*d, TRect(3, 3, 45, 4), "There is no account under this name.");
    addView<TStaticText>(*d, TRect(3, 5, 45, 6), notifyText(firstAccountLine));
    addView<TStaticText>(*d, TRect(3, 6, 45, 7), "to open an account.");
    return d;
}

std::unique_ptr<TDialog> buildNewAccountOffer(const std::string& typedName, bool firstAccount) {
    auto d = std::make_unique<TDialog>(nameNoticeBounds, typedName);
    addView<TButton>(*d, TRect(12, 7, 20, 9), "~Y~es", cmOK, bfDefault);
    addView<TButton>(*d, TRect(28, 7, 36, 9), "~N~o", cmCancel, bfNormal);
    if (firstAccount) {
        addView<TStaticText>(*d, TRect(3, 2, 45, 3), "Yours will be the first account");
        addView<TStaticText>(*d, TRect(3, 3, 45, 4), "and you will be the program manager.");
    } else {
        addView<TStaticText>(*d, TRect(3, 2, 45, 3), "This appears to be your first time.");
    }
    addView<TStaticText>(*d, TRect(3, 4, 45, 5), "Shall we open an account in your name?");
    return d;
}

} // namespace

void showNoAccountNotice(TProgram& app, const std::string& typedName,
                         const std::string& firstAccountLine) {
    auto d = buildDialog([&] { return buildNoAccountNotice(typedName, firstAccountLine); });
    runDialog(app, *d);
    abandonLogIn();
}

void offerNewAccount(TProgram& app, const std::string& typedName, bool firstAccount) {
    auto d = buildDialog([&] { return buildNewAccountOffer(typedName, firstAccount); });
    if (runDialog(app, *d) == cmCancel) abandonLogIn();
}

void askNewPassword(TProgram& app, SecretText& password) {
    PasswordDialog d = buildDialog(
        [] { return buildPasswordDialog("New Account", "Please enter a password:", 30); });
    d.password->clearCaptured();
    if (runDialog(app, *d.dialog) == cmCancel) abandonLogIn();
    if (d.password->captured.empty()) abandonLogIn();
    password.text.assign(d.password->captured);

    // How the confirmation ends is not asked.
    if (!confirmPassword(app, d, password.text).alike) refuseLogIn(app, passwordNotConfirmedText);
}

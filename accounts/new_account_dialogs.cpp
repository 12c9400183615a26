// The dialogs of a name that is not on file: the notice when new accounts
// are disallowed, the offer of a new account, and the new password.

#include <memory>
#include <string>

#include "accounts/account_change.h"
#include "accounts/login_stages.h"
#include "accounts/password_line.h"
#include "program/dialog_build.h"
#include "tv/button.h"
#include "tv/dialog.h"
#include "tv/label.h"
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

struct NewPasswordDialog {
    std::unique_ptr<TDialog> dialog;
    TPasswordLine* password = nullptr;
};

NewPasswordDialog buildNewPasswordDialog() {
    NewPasswordDialog d{std::make_unique<TDialog>(TRect(20, 10, 58, 22), "New Account")};
    addView<TButton>(*d.dialog, TRect(14, 9, 20, 11), "~O~K", cmOK, bfDefault);
    d.password = addView<TPasswordLine>(*d.dialog, TRect(10, 5, 26, 6));
    addView<TLabel>(*d.dialog, TRect(4, 3, 30, 4), "Please enter a password:", d.password);
    d.password->select();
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
    NewPasswordDialog d = buildDialog(buildNewPasswordDialog);
    d.password->clearCaptured();
    if (runDialog(app, *d.dialog) == cmCancel) abandonLogIn();
    if (d.password->captured.empty()) abandonLogIn();
    password.text.assign(d.password->captured);

    // The same dialog once more, to confirm; how this run ends is not asked.
    buildDialog([&] {
        return addView<TStaticText>(*d.dialog, TRect(4, 1, 30, 2), "\x03RE-ENTER TO CONFIRM");
    });
    d.password->setText("");
    d.password->clearCaptured();
    runDialog(app, *d.dialog);
    const bool confirmed = d.password->captured == password.text;
    d.password->clearCaptured();
    if (!confirmed) refuseLogIn(app, passwordNotConfirmedText);
}

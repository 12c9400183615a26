/*
 * Asks for the full name in a modal dialog and returns it as typed. Cancel and an empty line both
 * end the program through abandonLogIn, so a caller that gets a name back can rely on it holding
 * text.
 */
#include <memory>

#include "accounts/login_stages.h"
#include "program/dialog_build.h"
#include "tv/button.h"
#include "tv/dialog.h"
#include "tv/input_line.h"
#include "tv/label.h"
#include "tv/program.h"

namespace {

constexpr int nameCapacity = 24; // 23 characters and the terminator

// The dialog owns the views inserted in it, so name is valid only while dialog lives.
struct NameDialog {
    std::unique_ptr<TDialog> dialog;
    TInputLine* name = nullptr;
};

NameDialog buildNameDialog() {
    NameDialog d{std::make_unique<TDialog>(TRect(23, 10, 55, 22), "TALVOX Log In")};
    addView<TButton>(*d.dialog, TRect(12, 7, 18, 9), "~O~K", cmOK, bfDefault);
    d.name = addView<TInputLine>(*d.dialog, TRect(3, 4, 29, 5), nameCapacity);
    addView<TLabel>(*d.dialog, TRect(4, 2, 26, 3), "Enter your full name:", d.name);
    d.name->select(); // the name is typed at once
    return d;
}

} // namespace

std::string askLoginName(TProgram& app) {
    NameDialog d = buildDialog(buildNameDialog);
    if (runDialog(app, *d.dialog) == cmCancel) abandonLogIn();
    std::string name = d.name->text();
    if (name.empty()) abandonLogIn();
    return name;
}

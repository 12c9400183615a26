#include "shell/config_dialog.h"

#include <memory>
#include <new>

#include "accounts/workstation.h"
#include "platform/program_exit.h"
#include "store/setup_file.h"
#include "tv/button.h"
#include "tv/cluster.h"
#include "tv/dialog.h"
#include "tv/label.h"
#include "tv/msgbox.h"
#include "tv/program.h"

namespace {

constexpr int configAllocationExitCode = 255;

std::unique_ptr<TDialog> makeConfigDialog() {
    auto d = std::make_unique<TDialog>(TRect(4, 1, 68, 13), "System Configuration");
    auto* options =
        new TCheckBoxes(TRect(4, 3, 52, 7), {
                                                "Disallow New Accounts",
                                                "Create Issue Privilege for New Accounts",
                                                "Create Category Privilege for New Accounts",
                                                "Referee Issue Privilege for New Accounts",
                                            });
    d->insert(options);
    d->insert(new TLabel(TRect(4, 2, 35, 3), "Options", options));
    d->insert(new TButton(TRect(14, 9, 24, 11), "Cancel", cmCancel, bfNormal));
    d->insert(new TButton(TRect(44, 9, 54, 11), "~O~K", cmOK, bfDefault));
    options->select();
    return d;
}

} // namespace

std::uint16_t configValue(std::uint16_t newAccountPrivileges, std::uint16_t disallowNewAccounts) {
    // Any nonzero word disallows new accounts, so it marks the one box.
    const unsigned disallow = disallowNewAccounts != 0 ? 1u : 0u;
    return static_cast<std::uint16_t>((static_cast<unsigned>(newAccountPrivileges) << 1) |
                                      disallow);
}

void systemConfiguration(TProgram& app, Workstation& ws) {
    std::unique_ptr<TDialog> dialog;
    try {
        dialog = makeConfigDialog();
    } catch (const std::bad_alloc&) {
        throw platform::ProgramExit{configAllocationExitCode};
    }

    store::SetupRecord setup = store::loadSetup(ws.paths.setupPath, ws.sys);
    ws.setup = setup;
    ushort value = configValue(setup.newAccountPrivileges, setup.disallowNewAccounts);
    if (app.executeDialog(dialog.get(), &value) == cmCancel) return;

    // Bit 15 of the privileges has no box: it comes back clear.
    setup.newAccountPrivileges = static_cast<std::uint16_t>(value >> 1);
    setup.disallowNewAccounts = static_cast<std::uint16_t>(value & 1);
    if (store::saveSetup(ws.paths.setupPath, setup, ws.waitPolicy, ws.sys) !=
        store::SaveStatus::saved) {
        messageBox(app, "The settings could not be saved; please try again.", mfError | mfOKButton);
        return;
    }
    ws.setup = setup;
}

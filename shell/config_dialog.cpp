/*
 * Shows the setup file's settings as one word of check-box bits, lets the user edit that word in a
 * dialog and writes the changes back. systemConfiguration loads the record, packs it with
 * configValue and keeps the word as the base of a three-way merge. The callback it hands to
 * store::updateSetup lays only the differences between base and edited word over the record it is
 * given there. Once the write has succeeded, ws.setup takes the record that came back from it.
 */
#include "shell/config_dialog.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "program/dialog_build.h"
#include "program/exit_codes.h"
#include "program/workstation.h"
#include "store/history_records.h"
#include "store/setup_file.h"
#include "tv/button.h"
#include "tv/cluster.h"
#include "tv/dialog.h"
#include "tv/label.h"
#include "tv/msgbox.h"
#include "tv/program.h"

namespace {

std::unique_ptr<TDialog> makeConfigDialog() {
    auto d = std::make_unique<TDialog>(TRect(4, 1, 68, 13), "System Configuration");
    // The order of the captions fixes the bits of the value: the first box is bit 0, which
    // configValue fills from disallowNewAccounts, and the other three are bits 1 to 3, the lowest
    // three privilege bits. Moving a caption would change what is stored.
    auto* options = addView<TCheckBoxes>(*d, TRect(4, 3, 52, 7),
                                         std::vector<std::string>{
                                             "Disallow New Accounts",
                                             "Create Issue Privilege for New Accounts",
                                             "Create Category Privilege for New Accounts",
                                             "Referee Issue Privilege for New Accounts",
                                         });
    addView<TLabel>(*d, TRect(4, 2, 35, 3), "Options", options);
    addView<TButton>(*d, TRect(14, 9, 24, 11), "Cancel", cmCancel, bfNormal);
    addView<TButton>(*d, TRect(44, 9, 54, 11), "~O~K", cmOK, bfDefault);
    options->select();
    return d;
}

// True when the change is written; busy and a failed write both leave the
// file as it was.
bool saveConfiguration(const Workstation& ws, const std::function<void(store::SetupRecord&)>& apply,
                       store::SetupRecord& saved) {
    // The history names the manager logged in as the one who changed it.
    const std::int16_t user = ws.currentUser.accountNumber;
    const std::uint16_t actor =
        user < 0 ? store::historyNoAccount : static_cast<std::uint16_t>(user);
    try {
        return store::updateSetup(ws.paths.setupPath, actor, apply, &saved, ws.fileOptions) ==
               store::Outcome::done;
    } catch (const store::SetupWriteError&) {
        return false;
    }
}

} // namespace

std::uint16_t configValue(std::uint16_t newAccountPrivileges, std::uint16_t disallowNewAccounts) {
    // Any nonzero word disallows new accounts, so it marks the one box.
    const unsigned disallow = disallowNewAccounts != 0 ? 1u : 0u;
    // Privileges 5 with new accounts disallowed give (5 << 1) | 1 = 11. Bit 15 of the privileges
    // is shifted out of the 16-bit result.
    return static_cast<std::uint16_t>((static_cast<unsigned>(newAccountPrivileges) << 1) |
                                      disallow);
}

std::uint16_t mergeConfigValue(std::uint16_t shown, std::uint16_t chosen, std::uint16_t current) {
    // The exclusive or leaves a 1 at each box the user flipped. In binary, shown 0011, chosen 0110
    // and current 1011 give changed 0101, then 1010 | 0100 = 1110: bit 3, set in the file
    // meanwhile, survives.
    const auto changed = static_cast<std::uint16_t>(shown ^ chosen);
    return static_cast<std::uint16_t>((current & ~changed) | (chosen & changed));
}

void systemConfiguration(TProgram& app, Workstation& ws) {
    const std::unique_ptr<TDialog> dialog = buildDialog(makeConfigDialog, configAllocationExitCode);

    ws.setup = store::loadSetup(ws.paths.setupPath, true, ws.fileOptions);
    const std::uint16_t shown =
        configValue(ws.setup.newAccountPrivileges, ws.setup.disallowNewAccounts);
    ushort value = shown;
    // Cancel writes nothing, but ws.setup keeps the record just loaded.
    if (runDialog(app, *dialog, value) == cmCancel) return;

    store::SetupRecord saved;
    const auto apply = [&](store::SetupRecord& setup) {
        const std::uint16_t merged = mergeConfigValue(
            shown, value, configValue(setup.newAccountPrivileges, setup.disallowNewAccounts));
        // Bit 15 of the privileges has no box: it comes back clear.
        setup.newAccountPrivileges = static_cast<std::uint16_t>(merged >> 1);
        setup.disallowNewAccounts = static_cast<std::uint16_t>(merged & 1);
    };
    if (!saveConfiguration(ws, apply, saved)) {
        messageBox(app, "The settings could not be saved; please try again.", mfError | mfOKButton);
        return;
    }
    ws.setup = saved;
}

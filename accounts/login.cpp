/*
 * Logs a user in, or ends the program by throwing ProgramExit when a step is refused or abandoned.
 * logIn asks for a name, reads the accounts, then either checks the password of the matching one
 * or opens a new one. Only once ws.currentUser is set does it name the history actor, enable the
 * commands the privileges allow and open the elect and categories files. The refusal helpers are
 * shared with the other log-in steps and do not return, so callers need no error result.
 */
#include "accounts/login.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/login_stages.h"
#include "platform/program_exit.h"
#include "program/commands.h"
#include "program/elect_failure_box.h"
#include "program/exit_codes.h"
#include "program/workstation.h"
#include "store/name_match.h"
#include "store/outcome_text.h"
#include "store/privileges.h"
#include "store/setup_file.h"
#include "store/voter_line.h"
#include "tv/msgbox.h"
#include "tv/program.h"

namespace {

// Every account on file now: the count is read anew at each log-in, so
// accounts other workstations opened since are found too.
std::vector<store::AccountRecord> readAccounts(TProgram& app, Workstation& ws) {
    try {
        ws.names.openNamesFile(ws.paths.namesPath, ws.fileOptions);
        return ws.names.readAllAccounts();
    } catch (const store::NamesFileError&) {
        // Does not return, so no value is needed after the catch.
        failNamesFile(app);
    }
}

CurrentUser openNewAccount(TProgram& app, Workstation& ws, const std::string& typedName,
                           bool firstAccount) {
    // Another workstation's manager may have changed the setting since.
    ws.setup = store::loadSetup(ws.paths.setupPath, !firstAccount, ws.fileOptions);
    // Tested before any dialog opens; createAccount tests it again under the count lock, because
    // the setting can change while the user is typing.
    if (ws.setup.disallowNewAccounts != 0)
        showNoAccountNotice(app, typedName, std::string(ws.accountLine(0)));
    offerNewAccount(app, typedName, firstAccount);
    SecretText password;
    askNewPassword(app, password);
    return createAccount(app, ws, typedName, password);
}

// Sets the command either way, so the result does not depend on the state it had before.
void allowCommand(TProgram& app, ushort command, bool allowed) {
    if (allowed)
        app.enableCommand(command);
    else
        app.disableCommand(command);
}

void openIssueFiles(TProgram& app, Workstation& ws) {
    try {
        const store::ElectCounts counts =
            ws.elect.openElectFile(ws.paths.electsPath, ws.fileOptions);
        if (counts.status == store::Outcome::busy)
            refuseLogIn(app, store::outcomeText(counts.status));
        ws.issueCountText = std::to_string(counts.activeCount);
        // The number of categories is asked of ws.elect, so openElectFile has to run first.
        ws.setCategoryTexts(ws.categories.loadCategories(ws.paths.catsPath,
                                                         ws.elect.categoryCount(), ws.fileOptions));
    } catch (const store::ElectFailure& e) {
        failElect(app, e);
    } catch (const store::StoreError& e) {
        refuseLogIn(app, e.what());
    }
}

void finishLogIn(TProgram& app, Workstation& ws) {
    ws.voterCountText = std::to_string(static_cast<unsigned>(ws.names.accountCount()));
    // These are the current user's privileges, not the stored word: for account 0 both
    // checkPassword and createAccount put store::allPrivileges here.
    const std::uint16_t privileges = ws.currentUser.privileges;
    allowCommand(app, cmVoterEdit, (privileges & store::privAccountsManager) != 0);
    allowCommand(app, cmConfigure, (privileges & store::privProgramManager) != 0);
    allowCommand(app, cmIssueCreate, (privileges & store::privCreateIssue) != 0);
    openIssueFiles(app, ws);
}

} // namespace

void abandonLogIn() {
    // Leaving by an exception unwinds the stack, which runs the destructors that wipe passwords
    // held in SecretText and TPasswordLine.
    throw platform::ProgramExit{loggedOutExitCode};
}

void refuseLogIn(TProgram& app, std::string_view text) {
    messageBox(app, text, mfError | mfOKButton);
    abandonLogIn();
}

void failNamesFile(TProgram& app) {
    messageBox(app, "Error in names file...", mfError | mfOKButton);
    // Throws directly instead of going through abandonLogIn because the exit code differs.
    throw platform::ProgramExit{namesFileExitCode};
}

void tellNamesDamaged(TProgram& app) {
    messageBox(app, "The names file is damaged; ask the program manager to run blcheck.",
               mfError | mfOKButton);
}

void refuseDamagedNames(TProgram& app) {
    tellNamesDamaged(app);
    abandonLogIn();
}

void logIn(TProgram& app, Workstation& ws) {
    const std::string typedName = askLoginName(app);
    const std::vector<store::AccountRecord> accounts = readAccounts(app, ws);
    // Has to come before openNewAccount, whose notice shows the voter line of account 0, and
    // before createAccount adds a line of its own.
    ws.rebuildVoterLines(accounts);
    const std::optional<std::int32_t> match = store::findLoginAccount(accounts, typedName);
    // The accounts present still log in; a new one would go where the count
    // points, over an account or past a gap.
    if (ws.names.damaged()) {
        if (!match) refuseDamagedNames(app);
        tellNamesDamaged(app);
    }
    // An account number is also its index in accounts: a match of 3 passes number 3 with
    // accounts[3]. Without a match, an empty list means that this user opens the first account.
    ws.currentUser =
        match ? checkPassword(app, ws, *match, accounts[static_cast<std::size_t>(*match)])
              : openNewAccount(app, ws, typedName, accounts.empty());
    // The history names the account logged in for every change from here on.
    const auto actor = static_cast<std::uint16_t>(ws.currentUser.accountNumber);
    ws.names.setHistoryActor(actor);
    ws.elect.setHistoryActor(actor);
    finishLogIn(app, ws);
}

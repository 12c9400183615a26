/*
 * Invites voters to a stored issue one at a time, each account picked first getting an entry in
 * the elect file and only then a note in the note file. A pick that yields no account or no entry
 * leads back to the list. Canceling the list, or finding the issue settled, ends the loop.
 */
#include "issues/issue_invitations.h"

#include <optional>
#include <string>

#include "accounts/voter_select.h"
#include "issues/elect_step.h"
#include "program/workstation.h"
#include "store/note_file.h"
#include "store/note_record.h"
#include "store/voter_line.h"
#include "tv/msgbox.h"
#include "tv/program.h"

bool notifyAccount(TProgram& app, Workstation& ws, const store::DateHourField& hour,
                   std::uint16_t account, char code) {
    try {
        if (store::appendNote(ws.paths.notePath, store::dateHourOf(hour), account, code,
                              ws.fileOptions) == store::Outcome::done)
            return true;
    } catch (const store::NoteFileError&) {
        // Told as a busy note lock is: the invitation stands, the note is missing.
    }
    // Reached from a caught error as well as from an outcome other than done, so both failures
    // give the same message.
    messageBox(app,
               ws.accountName(account) + " was not notified: the note file could not be written.",
               mfError | mfOKButton);
    return false;
}

void sendInvitations(TProgram& app, Workstation& ws, const store::IssueRecord& stored) {
    const std::uint16_t n = stored.issueNumber;
    for (;;) {
        if (selectVoter(app, ws, voterInvitationMode, "Invitations") != cmOK) return;
        const std::optional<std::int32_t> account = store::accountNumberOf(ws.chosenVoterLine);
        if (!account) continue;
        const auto invited = static_cast<std::uint16_t>(*account);
        // The vote value 0 is neither aye, nay nor an outcome number, so the entry is a bare
        // invitation.
        const std::optional<store::ElectChange> entry =
            electStep(app, [&] { return ws.elect.addVoterEntry(n, 0, invited); });
        if (!entry) continue;
        if (entry->status == store::Outcome::settledMeanwhile) {
            messageBox(app, "The issue has been settled meanwhile: no more invitations are sent.",
                       mfWarning | mfOKButton);
            return;
        }
        if (!entry->done()) continue;
        // The result can be dropped: a failure has already been told, and the entry stands without
        // its note.
        notifyAccount(app, ws, stored.startHour, invited, store::noteInvited);
    }
}

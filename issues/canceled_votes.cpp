/*
 * Walks the voter entries of a canceled issue, gathers the accounts that voted, then notifies them
 * one by one. The walk ends before the first note goes out, so a walk that fails part way notifies
 * nobody rather than some. The hour is read once, before the loop, and all the notes carry it.
 */
#include "issues/canceled_votes.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "issues/issue_invitations.h"
#include "program/workstation.h"
#include "store/date_hour.h"
#include "store/elect_file.h"
#include "store/note_record.h"
#include "store/outcome_text.h"
#include "tv/msgbox.h"
#include "tv/program.h"

namespace {

// The accounts that hold a vote on issue, each once, in the order of their
// first votes; none when the entries could not be walked (told).
std::optional<std::vector<std::uint16_t>> votersOf(TProgram& app, Workstation& ws,
                                                   const store::IssueRecord& issue) {
    std::vector<std::uint16_t> voters;
    std::set<std::uint16_t> met;
    const store::Outcome walked =
        ws.elect.forEachVoterEntry(issue, [&](std::size_t, const store::VoterEntry& entry) {
            // The value is tested first, so an invitation does not mark its account as met and a
            // later vote still counts. Votes of accounts 7, 3 and 7 give 7, 3.
            if (entry.value != 0 && met.insert(entry.account).second)
                voters.push_back(entry.account);
        });
    if (walked == store::Outcome::done) return voters;
    messageBox(app,
               "The voters of issue #" + std::to_string(issue.issueNumber) +
                   " were not notified. " + std::string(store::outcomeText(walked)),
               mfError | mfOKButton);
    return std::nullopt;
}

} // namespace

void noteCanceledVotes(TProgram& app, Workstation& ws, const store::IssueRecord& canceled) {
    const std::optional<std::vector<std::uint16_t>> voters = votersOf(app, ws, canceled);
    if (!voters) return;
    store::DateHourField now{};
    store::setDateHour(now, store::currentDateHour(ws.clock));
    for (const std::uint16_t account : *voters)
        notifyAccount(app, ws, now, account, store::noteCanceled);
}

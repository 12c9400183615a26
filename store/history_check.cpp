// Replaying the history and comparing what it leaves with the files.

#include "store/history_check.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <utility>

#include "platform/file_error.h"
#include "store/account_history.h"
#include "store/categories_file.h"
#include "store/setup_history.h"

namespace store {

namespace {

// What the history says of one issue since it was last created.
struct IssueReplay {
    // Keyed by field, so a later edit overwrites the value before it; a field with no key was
    // never recorded and is not compared.
    std::map<HistoryField, std::string> fields;
    // In the order recorded. A value of 0 is an invitation not yet used, and addEntry may still
    // fill it in.
    std::vector<std::pair<std::uint16_t, std::int16_t>> entries; // account, value
};

// What replay() leaves and the check functions read. In these maps a later record replaces the
// earlier one under the same key, so they hold the last word and not the course of events.
struct Replay {
    std::map<std::uint16_t, IssueReplay> issues;
    std::map<std::uint16_t, std::string> privileges; // the last recorded word, by account
    std::map<std::uint16_t, std::string> categories; // the recorded name, by number
    std::map<HistoryField, std::string> setup;       // the last recorded value, by field
    // Stays true unless a decoded start record of sequence 0 says otherwise. While true,
    // checkCategories does not demand a record for the categories before the first recorded one.
    bool hadData = true; // the directory held data before its history began
};

// Takes the after values alone; the before values play no part in the replay.
void applyFields(IssueReplay& issue, const std::vector<FieldChange>& changes) {
    for (const FieldChange& change : changes)
        issue.fields[change.field] = change.after;
}

// As the file takes an entry: into the account's pending invitation, if
// any, else after the others.
void addEntry(IssueReplay& issue, std::uint16_t account, std::int16_t value) {
    // The pair matches on account and value 0 together, so a vote already cast is never
    // overwritten. Account 7 invited gives (7, 0); its vote of +1 turns that into (7, 1); a
    // further vote of +1 finds no (7, 0) and is appended as a second (7, 1).
    const auto invitation = std::find(issue.entries.begin(), issue.entries.end(),
                                      std::pair<std::uint16_t, std::int16_t>{account, 0});
    if (invitation != issue.entries.end())
        invitation->second = value;
    else
        issue.entries.emplace_back(account, value);
}

// Entries must come oldest first: later values overwrite earlier ones, and a vote or an edit
// counts only once the creation of its issue has been seen.
Replay replay(const std::vector<HistoryEntry>& entries) {
    Replay out;
    for (const HistoryEntry& entry : entries) {
        const HistoryEvent& e = entry.event;
        // Votes and starts have body layouts of their own, so both are dealt with before the
        // shared decoding of subject and changes below.
        if (e.kind == HistoryKind::vote) {
            if (const std::optional<VoteBody> vote = decodeVote(e.body)) {
                // A vote on an issue whose creation is not recorded is dropped. Such an issue
                // never enters the map, and checkHistory then leaves it uncompared instead of
                // reporting its older votes as faults.
                const auto found = out.issues.find(vote->issue);
                if (found != out.issues.end()) addEntry(found->second, vote->account, vote->value);
            }
            continue;
        }
        if (e.kind == HistoryKind::start) {
            const std::optional<StartBody> start = decodeStart(e.body);
            if (start && entry.sequence == 0) out.hadData = start->hadData;
            continue;
        }
        // A body that does not decode is passed over and the replay goes on; what it changed then
        // surfaces, if at all, as a difference from the files.
        const std::optional<SubjectChanges> body = decodeSubjectChanges(e.body);
        if (!body) continue;
        switch (e.kind) {
        case HistoryKind::categoryCreated:
            for (const FieldChange& change : body->changes)
                if (change.field == HistoryField::categoryName)
                    out.categories[body->subject] = change.after;
            break;
        case HistoryKind::setupChanged:
            for (const FieldChange& change : body->changes)
                out.setup[change.field] = change.after;
            break;
        case HistoryKind::issueCreated:
            // Starts afresh even when the number is known: record numbers come back into use
            // through the free list, and the fields and votes of an earlier issue must not count
            // towards the new one.
            out.issues[body->subject] = IssueReplay{};
            applyFields(out.issues[body->subject], body->changes);
            break;
        case HistoryKind::issueEdited:
            if (const auto found = out.issues.find(body->subject); found != out.issues.end())
                applyFields(found->second, body->changes);
            break;
        case HistoryKind::accountCreated:
        case HistoryKind::privilegesChanged:
            for (const FieldChange& change : body->changes)
                if (change.field == HistoryField::privileges)
                    out.privileges[body->subject] = change.after;
            break;
        // The other kinds, such as a renaming or a settlement, leave nothing here that is compared
        // later.
        default:
            break;
        }
    }
    return out;
}

std::string issueName(std::uint16_t n) {
    return "bl_history.dat: issue " + std::to_string(n);
}

// Compares one issue in three passes: its fields, its voter entries one by one, then its two
// stored counts. The snapshot is indexed unchecked, so n must be the number of a record it holds.
void checkIssue(std::uint16_t n, const IssueReplay& replayed, const DataSnapshot& snapshot,
                HistoryFindings& found) {
    const IssueRecord& issue = snapshot.records[n].issue();
    for (const FieldChange& now : issueFieldsOf(issue)) {
        // Fields outside the settings are skipped, since a difference there is not judged by the
        // last recorded edit.
        if (!isSettingField(now.field)) continue;
        const auto recorded = replayed.fields.find(now.field);
        if (recorded != replayed.fields.end() && recorded->second != now.after)
            found.faults.push_back(issueName(n) + ": its " +
                                   std::string(historyFieldName(now.field)) + " is \"" + now.after +
                                   "\", its last recorded edit \"" + recorded->second + "\"");
    }
    // A working copy from which each entry in the file strikes out one equal pair, so repeated
    // votes are matched by number. With (7, 1) recorded twice and held three times, the third
    // finds no partner and is a fault; held once, one pair is left over for the loop below.
    std::vector<std::pair<std::uint16_t, std::int16_t>> unrecorded = replayed.entries;
    for (const VoterEntry& entry : snapshotEntries(snapshot, n)) {
        const std::pair<std::uint16_t, std::int16_t> held{entry.account, entry.value};
        const auto match = std::find(unrecorded.begin(), unrecorded.end(), held);
        if (match != unrecorded.end()) {
            unrecorded.erase(match);
            continue;
        }
        found.faults.push_back(issueName(n) + ": the vote " + std::to_string(entry.value) +
                               " of account " + std::to_string(entry.account) +
                               " has no record in the history");
    }
    // What is left was recorded but matched no entry in the file.
    for (const auto& [account, value] : unrecorded)
        found.faults.push_back(issueName(n) + ": the history records the vote " +
                               std::to_string(value) + " of account " + std::to_string(account) +
                               ", which the file lacks");
    // Counted from the replayed entries and not from those in the file, so a stored count is held
    // against an independent source. Entries of +1, -1, 0 and 3 give cast 2 and nays 1; the
    // invitation counts in neither.
    unsigned nays = 0, cast = 0;
    for (const auto& [account, value] : replayed.entries) {
        nays += value < 0;
        cast += value > 0;
    }
    if (nays != issue.nayCount || cast != issue.castCount)
        found.faults.push_back(issueName(n) + ": it counts " + std::to_string(issue.castCount) +
                               " and " + std::to_string(issue.nayCount) + " nays" +
                               ", the history " + std::to_string(cast) + " and " +
                               std::to_string(nays));
}

// Categories are numbered in the order they were created, so every one
// after the first recorded has its record, and all of them when the
// history began with the directory.
void checkCategories(const Replay& replayed, const DataSnapshot& snapshot, HistoryFindings& found) {
    if (snapshot.records.empty()) return; // no header yet: no category either
    const auto count = static_cast<std::uint16_t>(snapshot.records[0].header().categoryCount);
    // The first category that must have a record. With 5 categories and earlier data, a first
    // recorded number of 3 leaves 3 and 4 to check, and no record at all sets from to 5, so the
    // loop does nothing. A history that began with the directory starts at 0.
    std::uint16_t from = 0;
    if (replayed.hadData)
        from = replayed.categories.empty() ? count : replayed.categories.begin()->first;
    for (std::uint16_t n = from; n < count && n < snapshot.categories.size(); ++n) {
        // The stored name keeps its padding to full width. The recorded name is therefore brought
        // to list form and cut to the same width before comparing, and the padding is trimmed for
        // the messages alone; for a name all blanks, npos + 1 wraps to 0 and gives an empty text.
        const std::string held(snapshot.categories[n].name.data(), categoryNameWidth);
        const auto recorded = replayed.categories.find(n);
        if (recorded == replayed.categories.end())
            found.faults.push_back("bl_history.dat: category " + std::to_string(n) + " \"" +
                                   held.substr(0, held.find_last_not_of(' ') + 1) +
                                   "\" has no record of its creation");
        else if (categoryListText(recorded->second, n).substr(0, categoryNameWidth) != held)
            found.faults.push_back("bl_history.dat: category " + std::to_string(n) + " is \"" +
                                   held.substr(0, held.find_last_not_of(' ') + 1) +
                                   "\", its recorded creation \"" + recorded->second + "\"");
    }
    // The opposite direction: creations recorded under numbers the header's count does not reach.
    for (const auto& [n, name] : replayed.categories)
        if (n >= count)
            found.faults.push_back("bl_history.dat: the history records category " +
                                   std::to_string(n) + " \"" + name + "\", which the files lack");
}

// A field with no recorded change passes, as there is nothing to hold it against.
void checkSetup(const Replay& replayed, const SetupRecord& setup, HistoryFindings& found) {
    for (const FieldChange& now : setupFieldsOf(setup)) {
        const auto recorded = replayed.setup.find(now.field);
        if (recorded != replayed.setup.end() && recorded->second != now.after)
            found.faults.push_back("bl_history.dat: the setup's " +
                                   std::string(historyFieldName(now.field)) + " is " + now.after +
                                   ", its last recorded change " + recorded->second);
    }
}

} // namespace

HistoryRead readHistoryFile(const std::string& path, const FileOptions& options) {
    HistoryFile file;
    if (!file.openReadOnly(path, *options.sys)) {
        // errno has to be read straight after the failed open, before another call can change it.
        // Only a missing file reads as empty; other failures must not pass for a history not yet
        // begun.
        if (errno == ENOENT) return {};
        throw CheckUnreadable(path + ": cannot be opened");
    }
    try {
        return file.readAll();
    } catch (const platform::FileError& e) {
        // Turned into the same exception as a failed open, so a caller has one type to catch.
        throw CheckUnreadable(path + ": " + e.what());
    }
}

// Brings the history up to date with the journal, replays it once, then compares issues,
// privileges, categories and setup in turn. Findings are collected, not thrown, so one fault does
// not hide the next.
HistoryFindings checkHistory(const HistoryRead& history, const DataSnapshot& snapshot,
                             const CheckResult& electCheck, const NamesSnapshot& names,
                             const std::optional<SetupRecord>& setup) {
    HistoryFindings found;
    // Both tests are needed: a chain broken at its very first record also has no entries, yet must
    // be reported as a fault.
    if (history.entries.empty() && !history.brokenAt) {
        found.notes.push_back("bl_history.dat: no history yet; it starts at the next change");
        return found;
    }
    // No return here: the records before the break are still replayed and compared, so faults
    // about changes recorded after it may follow.
    if (history.brokenAt) {
        found.faults.push_back("bl_history.dat: the chain is broken at byte " +
                               std::to_string(*history.brokenAt) + ", after record " +
                               std::to_string(history.entries.size()) +
                               ": it was changed or cut by hand");
    }
    // The changes the log holds and the data file lacks are in the snapshot;
    // their records, missing from the history too, are added as the next
    // holder of the header lock will add them.
    std::vector<HistoryEntry> entries = history.entries;
    if (snapshot.journalFits) {
        for (const JournalImage& image : snapshot.journal.changes) {
            std::optional<HistoryEvent> event = decodeEvent(image.history);
            if (!event) continue;
            // The tag tells whether a change has already reached the history. Without this test a
            // vote present in both would be replayed twice, and its second copy reported as
            // lacking in the file.
            const bool recorded =
                std::any_of(entries.begin(), entries.end(), [&](const HistoryEntry& entry) {
                    return entry.event.tag == event->tag;
                });
            // Put at the end, so that it replays as the newest change. The hashes stay blank
            // because replay() does not read them.
            if (!recorded) entries.push_back(HistoryEntry{0, 0, {}, {}, std::move(*event)});
        }
    }
    const Replay replayed = replay(entries);
    // electCheck must come from this same snapshot, as checkIssue uses these numbers as indexes.
    // Issues replayed but in neither list are not compared.
    for (const std::vector<std::uint16_t>* list :
         {&electCheck.activeIssues, &electCheck.settledIssues}) {
        for (const std::uint16_t n : *list) {
            const auto issue = replayed.issues.find(n);
            if (issue != replayed.issues.end()) checkIssue(n, issue->second, snapshot, found);
        }
    }
    for (const auto& [n, word] : replayed.privileges) {
        // Guards the index below; a recorded account beyond the names file's list is skipped
        // without a fault.
        if (n >= names.accounts.size()) continue;
        const AccountRecord& account = names.accounts[n];
        if (privilegeText(account.privileges) != word)
            found.faults.push_back("bl_history.dat: account " + std::to_string(n) + " \"" +
                                   account.nameText() + "\" holds privileges " +
                                   privilegeText(account.privileges) +
                                   ", its last recorded change " + word);
    }
    checkCategories(replayed, snapshot, found);
    if (setup) checkSetup(replayed, *setup, found);
    return found;
}

} // namespace store

#pragma once
// What a data-changing operation of the store answers when it has not failed:
// done, or why it was not done by something other workstations or the
// files' limits may cause at any time. Nothing has been written unless it is
// done. Failed I/O and damaged records are thrown instead (StoreError).

namespace store {

enum class Outcome {
    done,      // written (and flushed where the operation says so)
    busy,      // another workstation held the lock through the whole wait
    unchanged, // nothing asked for a change (a verdict of 0)
    // A limit of the files:
    fileFull,       // no elect record is left: record numbers end at 65,535
    issueFull,      // the issue holds 65,535 voter entries
    accountsFull,   // the names file holds maxAccounts accounts
    categoriesFull, // 64 categories exist
    // What another workstation did meanwhile, or what the file holds now:
    duplicate,        // another workstation has created the name meanwhile
    settledMeanwhile, // another workstation settled the issue
    noSuchAccount,    // the number is not an account of the names file
    damaged,          // the names file's count does not fit its size: no slot can be trusted
    declined,         // the caller's completion declined, nothing was written
    // A vote refused on the issue as it is now:
    votingClosed, // the hour lies outside the voting period
    alreadyVoted, // the account's aye or nay is in a yes/no issue already
    noVotesLeft,  // the account has cast all its votes of a selection issue
    // A settlement of a selection issue that names no outcome of it:
    noOutcomeChosen,
    // An edit that would take the votes held their meaning:
    kindVoted,     // the kind changed while an entry holds a vote
    outcomesVoted, // a selection issue's outcomes cut below the highest voted for
};

} // namespace store

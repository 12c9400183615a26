#pragma once
// Following one issue while its window is open: once a second its record is
// read again (one positioned read, no lock, as every issue read), and when
// it differs from the copy last read its entries are walked again into the
// tallies. Votes, invitations, an edit or a settlement made elsewhere all
// change the record itself (its counts, its fields, its state).

#include <cstdint>

#include "store/elect_records.h"

class Workstation;

class IssueFollower {
  public:
    // issue: record e as the visit read it and walked its entries.
    IssueFollower(Workstation& ws, std::uint16_t e, const store::IssueRecord& issue);

    // Answers true when record e changed since it was last read, with
    // shown the issue as now stored and ws.tally its entries' tallies.
    // False, with nothing changed, when the record is as it was, no longer
    // issue e (its record reused), or cannot be read or walked now (tried
    // again next time).
    bool operator()(store::IssueRecord& shown);

  private:
    Workstation& ws_;
    std::uint16_t e_;
    store::IssueRecord lastRead_;
};

#pragma once
// The rows of an issue's "History" window: per event, newest first, its
// time, account and kind, then a row per field changed, its old and new text
// apart. A row's text is made when the list asks for it, so that a history
// of many events opens at once.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "store/elect_records.h"
#include "store/history_event.h"

class Workstation;

class IssueHistoryRows {
  public:
    // The rows of events, one issue's since its creation, oldest first (as
    // store::readIssueEvents gives them). voters says whether the votes name
    // their accounts.
    IssueHistoryRows(const Workstation& ws, std::vector<store::HistoryEntry> events, bool voters);
    // A single row that says something in place of events.
    explicit IssueHistoryRows(std::string note);

    std::size_t size() const noexcept { return note_.empty() ? rows_.size() : 1; }
    // Row n's text, at most 72 characters; empty past the last.
    std::string text(std::size_t n) const;

  private:
    struct Row {
        std::uint32_t event; // in events_, the newest first
        std::uint32_t line;  // 0 the event's heading, then its details
    };
    const Workstation* ws_ = nullptr;
    std::vector<store::HistoryEntry> events_;
    bool voters_ = false;
    std::vector<Row> rows_;
    std::string note_;
};

// The rows for issue from the history beside the elect file: its events, a
// row that none is recorded, or the one row that says why the history cannot
// be read.
IssueHistoryRows readIssueHistory(const Workstation& ws, const store::IssueRecord& issue);

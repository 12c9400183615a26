#pragma once
// Every workstation a witness of the history: it keeps, in the user's state
// directory, the last record of each data directory's history it saw (the
// file named by the id in the history's first record), and tells when the
// history no longer extends it: cut short, or a record rewritten.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/environment.h"
#include "store/file_options.h"
#include "store/history_hash.h"

namespace store {

// The last record a workstation saw: where it lay and its hash.
struct WitnessMark {
    std::uint32_t sequence = 0;
    std::uint64_t offset = 0;
    HistoryHash hash{};
    bool operator==(const WitnessMark&) const = default;
};

// "$XDG_STATE_HOME/ballorum", else "$HOME/.local/state/ballorum"; none when
// neither is an absolute path.
std::optional<std::string> witnessDirectory(const platform::Environment& env);

// What the history at historyPath holds now: its id (hex) and its last
// record; none when it is missing, empty or its first record is no start.
struct HistoryEnd {
    std::string id;
    WitnessMark last;
};
std::optional<HistoryEnd> historyEndOf(const std::string& historyPath,
                                       const FileOptions& options = {});

// Whether the history at historyPath still holds the record seen, at its
// place and with its hash (it may have grown since).
bool historyExtends(const std::string& historyPath, const WitnessMark& seen,
                    const FileOptions& options = {});

// The mark kept in the state file at path; none when it is missing or does
// not read as one.
std::optional<WitnessMark> readWitnessMark(const std::string& path,
                                           const FileOptions& options = {});
// Keeps mark at path whole or not at all (a new file renamed over it),
// making its directories (0700) as needed. False when it cannot.
bool writeWitnessMark(const std::string& path, const WitnessMark& mark,
                      const FileOptions& options = {});

// The whole check of a start or a log-in: answers true when the history no
// longer extends what this workstation saw last, and keeps its end now as
// the one seen. Without a state directory, or without a history, nothing.
bool witnessHistory(const std::string& historyPath, const platform::Environment& env,
                    const FileOptions& options = {});

} // namespace store

#pragma once
// bl_history.dat (history_records.h gives its records): appended under its
// own lock, byte 0 of the file, by whichever data file's change it records;
// that lock is always taken last, after the data file's own, and never held
// while another lock is waited for.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/range_lock.h"
#include "platform/shared_file.h"
#include "platform/sys_calls.h"
#include "store/history_event.h"

namespace store {

// "bl_history.dat" in the directory of a data file's path.
std::string historyPathBeside(const std::string& dataPath);

// Where the next record goes, and what it links to.
struct HistoryTail {
    std::uint64_t end = 0;
    std::uint32_t nextSequence = 0;
    HistoryHash last{};
    std::uint64_t lastTag = 0; // the last record's change tag (0: none)
    bool empty() const noexcept { return end == 0; }
};

// The file read whole: every record up to the first that is not whole or does
// not follow the one before (brokenAt says where; none when all follow).
struct HistoryRead {
    std::vector<HistoryEntry> entries;
    std::optional<std::uint64_t> brokenAt;
    std::uint64_t size = 0;
};

// Reads a whole file's bytes as a chain.
HistoryRead readHistoryChain(std::span<const std::byte> bytes);

class HistoryFile {
  public:
    // Opens the history at path, creating it when missing with like's
    // permission bits (its directory flushed). False when it can be neither
    // opened nor created; errno says why.
    bool open(const std::string& path, const platform::SharedFile& like,
              platform::SysCalls& sys) noexcept;
    bool openReadOnly(const std::string& path, platform::SysCalls& sys) noexcept;
    bool isOpen() const noexcept { return file_.isOpen(); }
    // Its length now. Throws platform::FileError.
    std::uint64_t size() const { return file_.size(); }

    platform::RangeLock lock(const platform::WaitPolicy& wait) const;

    // Needs the lock. The end of the chain; a last record cut short (by a
    // machine that died before it flushed) is cut off first. Throws
    // platform::FileError.
    HistoryTail tail();
    // Needs the lock. Appends the record of event after tail, which moves
    // on; no flush. Throws platform::FileError.
    void append(HistoryTail& tail, const HistoryEvent& event);
    // Needs the lock. A history not yet started gets its start record, with
    // a new random id, flushed. Throws platform::FileError.
    void startIfEmpty(HistoryTail& tail, bool hadData);
    // Needs the lock. The last records, newest first, while more answers true
    // of each. Throws platform::FileError.
    void readBackwards(const HistoryTail& tail,
                       const std::function<bool(const HistoryEntry&)>& more) const;
    // The record that begins at offset, when it is whole and its hash holds.
    // Throws platform::FileError.
    std::optional<HistoryEntry> recordAt(std::uint64_t offset) const;
    // The whole file. Throws platform::FileError.
    HistoryRead readAll() const;
    // Needs the lock. Cuts the file at length (a chain's gap); tail() after.
    void cutAt(std::uint64_t length) { file_.truncate(length); }
    void flush();

  private:
    platform::SharedFile file_;
};

// Appends events under the history's lock (waiting as wait says) and
// flushes: for the files without a log, whose change follows (a record
// whose change did not land is told by blcheck, which holds each against
// the file). Nothing for no events. Throws platform::FileError, also when
// the lock stayed busy (EAGAIN).
void appendHistoryNow(HistoryFile& history, const std::vector<HistoryEvent>& events, bool hadData,
                      const platform::WaitPolicy& wait);

} // namespace store

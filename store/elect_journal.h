#pragma once
// bl_elects.jnl, the log beside bl_elects.dat: every change of the elect
// file is appended here whole and flushed before any of it goes into the
// data file, which follows at once without a flush of its own. A checkpoint
// flushes the data file and starts the log afresh. Little-endian; the
// log's hash is a 64-bit multiply-rotate hash over 8-byte little-endian
// words (logHash in elect_journal.cpp):
//
//   the log header, at offset 0:
//     offset | size | field
//          0 |    8 | magic     "BLJRNL02"
//          8 |    8 | salt      changed by every checkpoint
//         16 |    8 | reserved  zero
//         24 |    8 | checksum  the log's hash of bytes 0 to 23
//
//   then each change since the last checkpoint, one after the other, each
//   as long as its entries and its history event (a vote's change of two
//   records and a vote's event is some 1,450 bytes):
//     offset | size | field
//          0 |    2 | recordCount  record entries of the change, 0 to 16
//          2 |    2 | historyLength bytes of its history event, 0 (none)
//            |      |              to 686; not both 0
//          4 |    4 | applied      1 once the data file holds the change (not
//            |      |              in the checksum: a hint, never flushed)
//          8 |    8 | sizeBefore   the data file's length before the change
//         16 |    8 | sizeAfter    its length after the change
//         24 |    8 | checksum     the log's hash, seeded with the previous
//            |      |              change's checksum (the first: the salt's
//            |      |              hash), of bytes 0 to 3 and 8 to 23 and
//            |      |              every byte after the header to the
//            |      |              change's end
//     32 + 692 * i | 692 | record entry i: u16 record number, u16 zero, the
//                  |     |   record's 344 bytes before and 344 bytes after
//     32 + 692 * recordCount | historyLength | the change's history event
//                  |     |   (history_event.h: minute to body)
//
//   past the log's area, at maxJournalBytes, two marks, each a hint that
//   recovery never needs:
//     offset | size | field
//          0 |    8 | salt      the written mark: where the last change
//          8 |    8 | end       appended while others were in flight ends
//         16 |    8 | checksum  the log's hash of bytes 0 to 15
//         24 |    8 | reserved  zero
//         32 |   32 | the flushed mark, laid out the same: every change of
//            |      | that salt that ends by then has been flushed
//
// The log's changes are only appended under the elect header lock (and its
// own lock, byte 0 of the log, so that a network client sees the latest log
// once it holds it); the written mark too. A change goes into the data file
// (and its applied field is set) under the header lock by a workstation
// alone, else under the flush lock, byte 1 of the log, which one
// workstation holds while it flushes the log for every change written
// before it and then writes them into the data file; the flushed mark is
// written under it too.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/range_lock.h"
#include "platform/shared_file.h"
#include "platform/sys_calls.h"
#include "store/elect_records.h"

namespace store {

inline constexpr std::size_t maxJournalRecords = 16;
inline constexpr std::size_t journalHeaderSize = 32;
inline constexpr std::size_t changeHeaderSize = 32;
inline constexpr std::size_t journalEntrySize = 4 + 2 * electRecordSize;
// The bytes of a history event a change holds at most.
inline constexpr std::size_t maxJournalHistory = 686;
// A change that would end the log beyond this is preceded by a checkpoint.
// Large enough that a checkpoint's flushes (the data file's, the history's
// and the log's own) come once in some hundreds of votes.
inline constexpr std::size_t maxJournalBytes = 256 * 1024;

// Where a change ends in the log, and in which generation of it.
struct LogMark {
    std::uint64_t salt = 0;
    std::uint64_t at = 0;  // where the change begins
    std::uint64_t end = 0; // where it ends
};

// The marks past the log's area, each absent when not whole.
struct LogMarks {
    std::optional<LogMark> written;
    std::optional<LogMark> flushed;
};

// True when mark is of change's salt and reaches past its end.
bool covers(const std::optional<LogMark>& mark, const LogMark& change) noexcept;

// One record a change writes: what it held before and what it holds after.
struct JournalRecord {
    std::uint16_t record = 0;
    ElectRecordBuffer before; // zeros where the record lay beyond the old end
    ElectRecordBuffer after;
};

// One change of the elect file.
struct JournalImage {
    std::uint64_t sizeBefore = 0;
    std::uint64_t sizeAfter = 0;
    std::vector<JournalRecord> records; // distinct record numbers
    std::vector<std::byte> history;     // the change's history event, encoded; or none
    std::uint64_t at = 0;               // where it lies in the log, once read or appended
};

// Where a change read or appended ends in the log.
std::uint64_t changeEnd(const JournalImage& image);

// The log as read: its header and every whole change after it, in order,
// up to the first that is not whole (or not of this generation).
struct JournalLog {
    bool damaged = false; // a header that is neither absent nor whole
    std::uint64_t salt = 0;
    std::vector<JournalImage> changes;
    bool lastApplied = true; // the last change is marked as in the data file
    // The changes at the start marked as in the data file: changes go into
    // it in order, so a change marked means every one before it is in too.
    std::size_t applied = 0;
    std::uint64_t lastAt = 0; // where the last change begins
    std::uint64_t end = 0;    // where the next change goes (0: no header yet)
    std::uint64_t chain = 0;  // the seed of the next change's checksum
    // Set while this is the log as read, or as written since by this handle
    // with every write done: only then may refresh() read just what follows.
    bool known = false;
};

// "bl_elects.jnl" beside "bl_elects.dat" (any other name gains ".jnl").
std::string journalPathFor(const std::string& dataPath);

std::vector<std::byte> encodeJournalHeader(std::uint64_t salt);
// A change as appended after a change whose checksum (or the header's
// seed) is chain; answers the bytes, whose checksum is the next chain.
std::vector<std::byte> encodeChange(const JournalImage& image, std::uint64_t chain);
std::uint64_t chainOf(std::span<const std::byte> encodedChange);
std::uint64_t chainSeed(std::uint64_t salt);
// A whole log: the header and the changes, none marked applied.
std::vector<std::byte> encodeJournal(std::uint64_t salt, std::span<const JournalImage> changes);
JournalLog decodeJournal(std::span<const std::byte> bytes);

// Reads the data file's bytes [offset, offset + buffer.size()), answering how
// many there were before its end.
using DataReader = std::function<std::size_t(std::uint64_t offset, std::span<std::byte> buffer)>;

// True when the data file, of dataSize bytes, can be what these changes,
// made in order since the data file was last flushed, left at some instant:
// no shorter than before the first and no longer than after the last, and
// every byte they write holds its value from before the first change that
// wrote it or from after one of them (a write lost or cut short mixes
// these). A stale log of an earlier life of the file, or of another file,
// fails this.
bool journalFitsData(std::span<const JournalImage> changes, std::uint64_t dataSize,
                     const DataReader& read);
// True when the data file holds every record's last after image and is as
// long as the last change left it: nothing to re-apply.
bool dataHoldsChanges(std::span<const JournalImage> changes, std::uint64_t dataSize,
                      const DataReader& read);

// Writes every record's after image (those beyond the old end first, so that
// the file grows before anything links into the growth); no flush.
// Throws platform::FileError.
void completeChange(platform::SharedFile& data, const JournalImage& image);
// Writes every before image that lay within the old end, cuts the file back
// to its old length, and flushes. Throws platform::FileError.
void undoChange(platform::SharedFile& data, const JournalImage& image);

class ElectJournal {
  public:
    // Opens the log at path, creating it when missing with data's
    // permission bits (every workstation that may change the data file must
    // be able to write it). False when it can be neither opened nor created;
    // errno says why.
    bool open(const std::string& path, const platform::SharedFile& data,
              platform::SysCalls& sys) noexcept;
    // Opens an existing log for reading; a missing one stays closed.
    bool openReadOnly(const std::string& path, platform::SysCalls& sys) noexcept;
    bool isOpen() const noexcept { return file_.isOpen(); }

    // The log's own lock: an exclusive hold by a change, a shared one by a
    // reader of the data file. Needs the header lock held (shared or
    // exclusive), so it is never waited for long.
    platform::RangeLock lock(platform::LockKind kind, const platform::WaitPolicy& wait) const;

    // The log as it stands, in one read. Needs the log's lock. Throws
    // platform::FileError.
    JournalLog read() const;
    // Brings log, as this handle last knew it, up to the log as it stands:
    // when its header and last change are still there, only they and what
    // follows are read; else the whole log. Needs the log's lock. Throws
    // platform::FileError (log is then no longer known).
    void refresh(JournalLog& log) const;
    // True when the change fits after the log's last one.
    static bool hasRoom(const JournalLog& log, const JournalImage& image) noexcept;
    // Appends the change, and the written mark after it unless told not to
    // (by the holder of the flush lock), without a flush: it is made once
    // the log is flushed (flushLog). Answers where it lies. Throws
    // platform::FileError (the change may then be in the log: retract it).
    LogMark append(JournalLog& log, const JournalImage& image, bool markWritten = true);
    // Marks change `index` of the log as in the data file; no flush. False
    // when the mark could not be written (the change is then completed
    // again later). Never throws.
    bool markApplied(JournalLog& log, std::size_t index) noexcept;
    // Brings log.applied up to the marks as they stand (another
    // workstation may have written changes into the file since). Needs the
    // flush lock. Throws platform::FileError.
    void readApplied(JournalLog& log) const;

    // The flush lock: held while the log is flushed for every change
    // written before, so that the workstations waiting meanwhile need one
    // flush between them. Needs no other lock.
    platform::RangeLock flushLock(const platform::WaitPolicy& wait) const;
    // The marks as they stand. Throws platform::FileError.
    LogMarks readMarks() const;
    // The salt of the log's header as it stands, or none when it is not
    // whole. Throws platform::FileError.
    std::optional<std::uint64_t> saltNow() const;
    // Flushes the log. Throws platform::FileError.
    void flushLog();
    // Notes that every change of mark's salt ending by mark.end is flushed.
    // Needs the flush lock. Never throws: the mark is a hint.
    void noteFlushed(const LogMark& mark) noexcept;
    // Writes the log's bytes from `from` to its end again and flushes them:
    // after a failed flush, what the failed writes held is written anew.
    // Needs the header lock. Throws platform::FileError.
    void rewriteFrom(const JournalLog& log, std::uint64_t from);
    // Takes back the change append began, and flushes: a change reported
    // failed never comes back. Throws platform::FileError.
    void retract(JournalLog& log);
    // Starts the log afresh under a new salt, and flushes: every change in it
    // is retired. Only once the data file is flushed. Throws
    // platform::FileError.
    void reset(JournalLog& log);

  private:
    // Writes zeros from the log's end to maxJournalBytes; no flush.
    void fillOut();
    void writeMark(std::uint64_t offset, const LogMark& mark) noexcept;

    platform::SharedFile file_;
};

// What the holder of the header lock found in the log and did.
enum class Recovery {
    none,      // the data file held every change already
    completed, // changes cut short (or lost with the data file's cache) were re-applied
    ignored,   // a log not whole, or not this file's: left out and started afresh
};

// Puts right what the log holds and the data file lacks, at the first
// header lock a process takes (the data file's unflushed writes may have
// been lost with a machine since the last checkpoint), once the log is
// flushed: every change since the last checkpoint is written into the data
// file unless it holds them all already. A log it cannot use is retired as
// by a checkpoint, whose companions (flushCompanions: the history) are
// flushed first: a workstation that waits for a flush of its change is
// told by the new salt that the change is durable. Needs the header lock
// and the log's lock held. Throws platform::FileError when that cannot be
// done (the log stays for the next holder).
Recovery recoverChanges(platform::SharedFile& data, ElectJournal& journal, JournalLog& log,
                        const std::function<void()>& flushCompanions);

// Flushes the data file, then starts the log afresh: every change of the
// old salt is durable in the data file. Throws platform::FileError.
void checkpoint(platform::SharedFile& data, ElectJournal& journal, JournalLog& log);

} // namespace store

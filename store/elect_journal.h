#pragma once
// bl_elects.jnl, the journal beside bl_elects.dat: every change of the elect
// file is written here whole and flushed before any of it goes into the
// data file, so that a workstation that dies mid-change leaves a change the
// next holder of the header lock completes (or, when that cannot be done,
// undoes). Little-endian:
//
//   offset      | size | field
//   ------------+------+------------------------------------------------------
//             0 |    8 | magic        "BLJRNL01" while live; zeros once done
//             8 |    4 | recordCount  records the change writes, 1 to 16
//            12 |    4 | reserved     zero
//            16 |    8 | sizeBefore   the data file's length before the change
//            24 |    8 | sizeAfter    its length after the change
//            32 |    8 | checksum     FNV-1a 64 of bytes 8 to 31 and every entry
//  40 + 692 * i |  692 | entry i:     u16 record number, u16 zero, the record's
//               |      |              344 bytes before and 344 bytes after
//
// The journal is only read and written under the elect header lock (and its
// own lock, byte 0 of the journal, so that a network client sees the latest
// journal once it holds it).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/range_lock.h"
#include "platform/shared_file.h"
#include "platform/sys_calls.h"
#include "store/elect_records.h"

namespace store {

inline constexpr std::size_t maxJournalRecords = 16;
inline constexpr std::size_t journalHeaderSize = 40;
inline constexpr std::size_t journalEntrySize = 4 + 2 * electRecordSize;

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
};

enum class JournalState {
    empty,   // no journal, or the last change finished
    live,    // a whole, checked change that may be half in the data file
    damaged, // begun but not whole (its writer died writing it), or garbage
};

struct JournalContents {
    JournalState state = JournalState::empty;
    JournalImage image; // when live
};

// "bl_elects.jnl" beside "bl_elects.dat" (any other name gains ".jnl").
std::string journalPathFor(const std::string& dataPath);

std::vector<std::byte> encodeJournal(const JournalImage& image);
JournalContents decodeJournal(std::span<const std::byte> bytes);

// Reads the data file's bytes [offset, offset + buffer.size()), answering how
// many there were before its end.
using DataReader = std::function<std::size_t(std::uint64_t offset, std::span<std::byte> buffer)>;

// True when the data file, of dataSize bytes, can be this change's file at
// some instant of the change: no shorter than before it and no longer than
// after it, and every byte the change writes holds its value from before or
// from after (a write cut short mixes the two). A stale journal of an
// earlier life of the file, or of another file, fails this.
bool journalFitsData(const JournalImage& image, std::uint64_t dataSize, const DataReader& read);

// Writes every record's after image (those beyond the old end first, so that
// the file grows before anything links into the growth) and flushes.
// Throws platform::FileError.
void completeChange(platform::SharedFile& data, const JournalImage& image);
// Writes every before image that lay within the old end, cuts the file back
// to its old length, and flushes. Throws platform::FileError.
void undoChange(platform::SharedFile& data, const JournalImage& image);

class ElectJournal {
  public:
    // Opens the journal at path, creating it when missing with data's
    // permission bits (every workstation that may change the data file must
    // be able to write it). False when it can be neither opened nor created;
    // errno says why.
    bool open(const std::string& path, const platform::SharedFile& data,
              platform::SysCalls& sys) noexcept;
    // Opens an existing journal for reading; a missing one stays closed.
    bool openReadOnly(const std::string& path, platform::SysCalls& sys) noexcept;
    bool isOpen() const noexcept { return file_.isOpen(); }

    // The journal's own lock: an exclusive hold by a change, a shared one by
    // a reader of the data file. Needs the header lock held (shared or
    // exclusive), so it is never waited for long.
    platform::RangeLock lock(platform::LockKind kind, const platform::WaitPolicy& wait) const;

    // Needs the journal lock. Throws platform::FileError.
    JournalContents read() const;
    // A cheap look without the lock: the magic is there. Never throws.
    bool looksLive() const noexcept;
    // Writes the change and flushes it. Throws platform::FileError.
    void write(const JournalImage& image);
    // Marks the change finished. No flush: a finished change found live again
    // after a crash is completed once more, which writes what is there.
    // Throws platform::FileError.
    void invalidate();

  private:
    platform::SharedFile file_;
};

// What the holder of the header lock found in the journal and did.
enum class Recovery {
    none,      // no change was cut short
    completed, // a change cut short was completed
    undone,    // it could not be completed (no room to grow) and was undone
    ignored,   // a journal not whole, or not this file's: left out and cleared
};

// Puts right a change cut short, before anything else is done under a newly
// taken header lock. Needs the header lock and the journal lock held.
// Throws platform::FileError when the change can be neither completed nor
// undone (the journal stays live for the next holder).
Recovery recoverChange(platform::SharedFile& data, ElectJournal& journal);

} // namespace store

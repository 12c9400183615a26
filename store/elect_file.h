#pragma once
// bl_elects.dat, the file of every issue, shared by all workstations.
//
// Locks: record 0 is also the header lock (ElectLock). Every write of any
// record happens while it is held, so it serialises all changes of lists,
// counters, entries and allocation. The lock of an issue record marks it
// in use: shared by every workstation that shows the issue (markVisit; at a
// meeting all show it at once), exclusive while one holds it alone
// (tryVisitLock: an author sending a new issue's invitations). The order
// is always: the issue's own record, then the header, then a neighbour.
//
// Changes: whatever is written under the header lock is kept in memory (and
// read back from there) until flush() appends it to the log beside the
// file. The guard's commit() lets the lock go and flushes the log, once for
// the changes of every workstation that wrote meanwhile; only then do they
// go into the file, without a flush of their own (elect_journal.cpp says
// why). Under the header lock, a change in the log that the file does not
// hold yet is read from the log. A change abandoned before flush(), by an error
// or a refusal, leaves the file untouched. Whoever takes the header lock
// next first puts right a change that a workstation's death cut short.
//
// Values: callers hand over and get back whole records (the issue to link,
// the issue whose entries are walked, the issue as a change left it).
// ElectBuffer, the one record every read and write passes through, is the
// file's own: no call answers what another call may overwrite.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/range_lock.h"
#include "platform/shared_file.h"
#include "store/elect_errors.h"
#include "store/elect_journal.h"
#include "store/elect_records.h"
#include "store/file_options.h"
#include "store/history_file.h"
#include "store/vote_rules.h"

namespace store {

struct ElectCounts {
    Outcome status = Outcome::done; // done or busy
    std::uint16_t activeCount = 0;
    std::uint16_t categoryCount = 0;
};

// What a change of the file came to; nothing was written unless done.
struct ElectChange {
    Outcome status = Outcome::done;
    std::uint16_t issueNumber = 0; // linkNewIssue: the new issue's record
    std::uint16_t activeCount = 0; // linkNewIssue, settleIssue: for the information panel
    // linkNewIssue, addVoterEntry, updateIssue, settleIssue: the issue as the
    // change wrote it (done), or as it was found when the entry check or the
    // edit check refused; zero else.
    IssueRecord issue{};
    bool done() const noexcept { return status == Outcome::done; }
    explicit operator bool() const noexcept { return done(); }
};

// A change a user made to an issue, applied to the copy re-read under the
// header lock. Links, entries, the entry count, the verdict and the settled
// state are not the change's to touch: they are restored after it.
using IssueChange = std::function<void(IssueRecord& fresh)>;

// Which fields of a held copy an interaction changed.
// The open/closed state is none of them: it follows the hours (see
// store::followHour), and a change applies it to the fresh copy itself.
enum class IssueFields : unsigned {
    settings = 2, // what the issue form sets: kind, referee, access flags,
                  // outcomes, votes per voter, the three hours, the question
};
constexpr IssueFields operator|(IssueFields a, IssueFields b) {
    return static_cast<IssueFields>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool hasField(IssueFields set, IssueFields field) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(field)) != 0;
}

// Copies the chosen fields of edited onto fresh.
void copyIssueFields(IssueRecord& fresh, const IssueRecord& edited, IssueFields fields);
// The counters of one vote: a nay adds to nayCount, an aye or a selection
// vote to castCount; an invitation (0) counts nothing.
void countVote(IssueRecord& issue, std::int16_t value);

using VoterEntryVisitor = std::function<void(std::size_t index, const VoterEntry& entry)>;

// Whether an entry may go onto the issue as re-read under the header lock,
// given what the account holds in it: done, or why not.
using EntryCheck = std::function<Outcome(const IssueRecord& fresh, AccountVotes mine)>;

class ElectLock;
class RecordLock;

class ElectFile {
  public:
    ElectFile() = default;
    // Locks point at the handle: an open elect file stays where it is.
    ElectFile(const ElectFile&) = delete;
    ElectFile& operator=(const ElectFile&) = delete;

    // Opens path through options (which the file keeps for its later calls;
    // the lock wait is how long ElectLock, the shared header read and
    // waiting visits retry) unless the file is open already; a missing (or
    // empty) file is created with one all-zero record 0. The journal beside
    // it is opened too, and created when missing. Then reads the header
    // (putting right a change cut short) and takes its categoryCount as this
    // workstation's category count. Busy when the header lock stayed busy.
    // Throws ElectOpenError, ElectReadError.
    ElectCounts openElectFile(const std::string& path, const FileOptions& options = {});
    bool isOpen() const noexcept { return file_.isOpen(); }

    // Opens the existing file at path (never creating it) and takes the
    // header lock once, which puts right a change cut short. Answers what
    // was found; none when the header lock stayed busy. Throws ElectReadError
    // (errno) when it cannot be opened, ElectWriteError.
    std::optional<Recovery> recoverElectFile(const std::string& path,
                                             const FileOptions& options = {});
    // What the last newly taken header lock found in the journal.
    Recovery lastRecovery() const noexcept { return lastRecovery_; }

    // The account the history names for the changes this workstation makes
    // from now on (historyNoAccount before a log-in: the account voting or
    // the issue's author is named then).
    void setHistoryActor(std::uint16_t account) noexcept { historyActor_ = account; }

    // This workstation's category count: categoryCount at log-in (at most 64),
    // raised when this workstation creates a category.
    std::uint16_t categoryCount() const noexcept { return categoryCount_; }
    void setCategoryCount(std::uint16_t count) noexcept;

    const platform::WaitPolicy& lockWait() const noexcept { return options_.lockWait; }

    // Answers issue record n (n >= 1) as the file holds it, or as the change
    // under way wrote it while this workstation holds the header lock. Needs
    // no lock; the caller checks that it is still the issue it expects.
    // Throws LinkError for record 0 (the header), ElectReadError (also
    // beyond the end of the file).
    [[nodiscard]] IssueRecord readElectRecord(std::uint16_t n);
    // Answers the header. Read without the header lock, it is read under a
    // shared lock, so it is never seen half-written; none when that lock
    // stayed busy. Throws ElectReadError.
    std::optional<ElectHeader> readElectHeader();
    // The header as the file holds it now, for a screen that follows the
    // file: one read under a shared lock that is tried once, never waited
    // for. None when that lock is busy, or while this workstation holds the
    // header lock (its change is not the file's yet). A change cut short is
    // not put right here (the next change does it): what is read may be the
    // header from before it. Throws ElectReadError, ElectLockError (the
    // lock call failed).
    std::optional<ElectHeader> peekElectHeader();
    // Sets categoryCount in the header (written at the next flush). Needs
    // ElectLock held.
    void storeCategoryCount(std::uint16_t count);
    // Makes category n, whose record the categories file holds by now, a
    // category (categoryCount n + 1), with its creation recorded in the
    // history by the flush that commits it: the count and its record land
    // together or not at all. Needs ElectLock held.
    void storeNewCategory(std::uint16_t n, const std::string& name);
    // Appends what was written since the header lock was taken, with its
    // history record, to the log (when the log is full, a checkpoint first,
    // which flushes the log, the file and the history); the outermost
    // guard's commit() makes it. Once committed it survives a crash or a
    // power loss; when this or the commit throws, it never comes back (or,
    // if even taking it back failed, a later holder of the header lock
    // completes it). Needs ElectLock held. Throws ElectWriteError,
    // ElectReadError.
    void flush();

    // A record number for a new issue or extension: the oldest settled issue's
    // record once more than ten are settled (its extensions go onto the free
    // list), else the free list's first, else lastRecord + 1; none past
    // record 65,535. Needs ElectLock held; the caller writes record n before
    // releasing it. Throws LinkError.
    std::optional<std::uint16_t> allocateElectRecord();

    // Stores draft (category set) as a new issue at the tail of its
    // category's list, under the header lock (taken here): done (with its
    // number, the new activeCount and the issue as stored, prev, next and
    // issueNumber filled in), busy or fileFull. Throws LinkError.
    // authorHold, when given, receives the new record's hold alone
    // (tryVisitLock), taken before any link leads to the issue, so that no
    // other workstation marks it first: its author keeps it while the
    // invitations go out. Not held when another workstation still shows the
    // settled issue whose record was reused.
    ElectChange linkNewIssue(const IssueRecord& draft, RecordLock* authorHold = nullptr);

    // The referee's decision on issue n; moves it to the settled list: done
    // (with the new activeCount and the issue as settled), unchanged for
    // verdict 0, settledMeanwhile, noOutcomeChosen (a selection issue
    // settled, not canceled, for outcome 0: nothing is written), or busy. A
    // selection issue keeps winningOutcome as its winner; a canceled issue,
    // of either kind, keeps 0, the winner of none. The caller holds the
    // visit mark of n; the header lock is taken here. Throws LinkError.
    ElectChange settleIssue(std::uint16_t n, std::uint16_t verdict, std::uint16_t winningOutcome);

    // Fills the account's pending invitation entry of issue n or appends the
    // entry (account, value), growing extension records as needed; change,
    // if given, is applied to the issue in the same step (the vote's
    // counters and state). Works on the issue re-read under the header lock
    // (taken here); check, if given, is asked there first (a vote re-checked
    // on the issue as it is now), and what it answers other than done is the
    // answer, with nothing written. Answers done, settledMeanwhile, busy,
    // issueFull, fileFull or check's refusal, with the issue (see
    // ElectChange). Throws LinkError.
    ElectChange addVoterEntry(std::uint16_t n, std::int16_t value, std::uint16_t account,
                              const IssueChange& change = {}, const EntryCheck& check = {});

    // Applies change to issue n re-read under the header lock (taken here),
    // and writes it: done (with the issue as written), settledMeanwhile or
    // busy; or, with nothing written and the issue as found, what admitEdit
    // answers when the change would take the votes its entries hold their
    // meaning (kindVoted, outcomesVoted). Throws LinkError.
    ElectChange updateIssue(std::uint16_t n, const IssueChange& change);
    ElectChange updateIssueFields(std::uint16_t n, const IssueRecord& edited, IssueFields fields);

    // Calls visit for entries 0 to entryCount - 1 of issue (as read), reading
    // its extensions; busy (nothing visited) when the header could not be
    // read for them. Needs no lock. Throws LinkError on a broken chain,
    // ElectReadError.
    [[nodiscard]] Outcome forEachVoterEntry(const IssueRecord& issue,
                                            const VoterEntryVisitor& visit);

    // Tries the visit lock of issue record n (n >= 1), waiting as policy says.
    // The answer holds the record, or says that another workstation does.
    // Throws ElectLockError when the lock call fails.
    RecordLock tryVisitLock(std::uint16_t n,
                            const platform::WaitPolicy& policy = platform::WaitPolicy::noWait());
    // The shared visit mark of issue record n (n >= 1), waiting as policy
    // says: held alongside every other workstation's mark; inUse() only
    // while one holds the record alone (tryVisitLock). Throws ElectLockError
    // when the lock call fails.
    RecordLock markVisit(std::uint16_t n,
                         const platform::WaitPolicy& policy = platform::WaitPolicy::noWait());

  private:
    friend class ElectLock;
    friend class RecordLock;
    friend void leaveOutHistory(ElectFile& file) noexcept;
    friend void shareEveryFlush(ElectFile& file) noexcept;

    // Counted holds of record ranges by this handle: OFD locks do not nest,
    // so a second hold of a range must not take it again nor its release
    // drop the first hold. A workstation holds a few at most.
    struct HeldRecord {
        std::uint16_t record = 0;
        int depth = 0;
        platform::RangeLock lock;
    };
    platform::LockStatus holdRecord(std::uint16_t n, const platform::WaitPolicy& policy,
                                    platform::LockKind kind = platform::LockKind::exclusive);
    RecordLock holdVisit(std::uint16_t n, const platform::WaitPolicy& policy,
                         platform::LockKind kind);
    void releaseRecord(std::uint16_t n) noexcept;
    HeldRecord* findHeld(std::uint16_t n) noexcept;
    bool holdsHeader() const noexcept;

    // Where a walk along an issue's extensions stopped: the records visited,
    // the last of them (or the issue) and the link it holds.
    struct ChainEnd {
        std::vector<std::uint16_t> records;
        std::uint16_t holder = 0;
        std::uint16_t after = 0;
    };
    // visit(record, extension, index of its first entry) answers false to stop.
    using ExtensionVisitor =
        std::function<bool(std::uint16_t, const ExtensionRecord&, std::size_t)>;
    ChainEnd walkExtensions(const IssueRecord& issue, std::uint16_t lastRecord,
                            const ExtensionVisitor& visit);
    // Puts the extensions of an issue whose record is reused onto the free
    // list of header (which the caller writes).
    void freeExtensions(const IssueRecord& issue, ElectHeader& header);

    // Record n into ElectBuffer, and ElectBuffer as record n: the records of the
    // change under way come from memory, and writes go there.
    void readRecord(std::uint16_t n);
    void writeRecord(std::uint16_t n);
    // Record 0 into ElectBuffer, under a shared lock when the header lock is not
    // held: busy when that stayed busy.
    Outcome readHeaderRecord();
    // Run as the outermost ElectLock is taken and released; begin answers
    // false when the journal's lock stayed busy.
    bool beginChange();
    void endChange() noexcept;
    // The after image of record n in the last change of the log that the
    // file does not hold yet, if any writes it.
    const ElectRecordBuffer* loggedRecord(std::uint16_t n) const noexcept;
    // Undoes a change reported failed while the header lock is held.
    // Never throws.
    void takeBack(const JournalImage& image) noexcept;
    // Every change in the log the file lacks, flushed and written into it.
    // Needs the header lock. Throws platform::FileError, ElectWriteError.
    void completeLeftChanges();
    // Writes into the file every change not yet marked as in it whose log
    // record flushed covers, with its history record, under the write lock,
    // and marks it. Needs the flush lock (or the header lock, with nothing
    // in flight): only its holder writes changes into the file. Unless known
    // (the log read under the header lock), the marks are read first.
    // Answers where the changes in the file end in the log: short of
    // flushed when a mark that could not be written stopped the writing.
    // Throws platform::FileError, ElectWriteError.
    std::uint64_t applyDurable(const LogMark& flushed, bool known);
    std::vector<std::uint64_t> recordedTags(const HistoryTail& tail, std::size_t from);
    // Marks the log's change i as in the file, tried twice; false when both
    // failed. Whoever writes changes into the file marks each, in log order,
    // and stops at one this refuses.
    bool markInFile(std::size_t i) noexcept;
    // Marks every unmarked change before the log's change end, in order, as
    // in the file (markInFile); false when one stopped it.
    bool markChangesBefore(std::size_t end) noexcept;
    // The flush lock and the write lock, held; ElectWriteError when one
    // stayed busy or failed.
    platform::RangeLock takeFlushLock() const;
    platform::RangeLock takeWriteLock() const;
    // Flushes the log unless every change in it is in the file or the
    // flushed mark covers it, and notes that mark; answers the mark of the
    // whole log. Needs the header lock and the flush lock. Throws
    // platform::FileError.
    LogMark flushWholeLog();
    // The marks read, the log flushed (flushWholeLog) and every change in it
    // written into the file; answers where the changes in the file end (see
    // applyDurable). Needs the header lock and the flush lock. Throws
    // platform::FileError, ElectWriteError.
    std::uint64_t applyWholeLog();
    // The first header lock's recovery: the log flushed, and every change
    // in it written into the file and the history. Throws
    // platform::FileError, ElectWriteError.
    void recoverEverything();
    // Retires the full log: flushed, written into the file and the history,
    // both flushed, and started afresh. Throws platform::FileError,
    // ElectWriteError.
    void checkpointNow();
    // The log's flush of the change flush() wrote, after the header lock is
    // let go (none when another workstation's flush covered it already),
    // then every change flushed written into the file. Throws
    // ElectWriteError when it cannot be made sure.
    void makeDurable();
    // Makes it sure under the header lock after a flush that failed: the log
    // from the change on written again and flushed, then written into the
    // file; when the flush fails too, the change stays in the log, reported
    // failed (later changes may build on it). Throws ElectWriteError.
    void makeDurableAgain(const LogMark& mine, int error);
    // applyDurable with the marks read first, until the change mine is in
    // the file: tried once more when it fails or stops short; when that
    // fails too the disk is taken for dead, and the change reported failed
    // (a dead disk cannot take back what it never let us undo). Needs the
    // flush lock. Throws ElectWriteError.
    void applyFlushed(const LogMark& flushed, const LogMark& mine);
    // A change flush() wrote that no guard committed (an inner guard's,
    // whose outermost ends without a commit): flushed under the lock.
    void flushUncommitted() noexcept;
    JournalImage pendingChange();
    const IssueRecord& readIssue(std::uint16_t n, std::uint16_t lastRecord);
    // admitEdit on fresh changed into changed, with the votes fresh's
    // entries hold; busy when they could not be walked.
    Outcome keepsVotesMeaning(const IssueRecord& fresh, const IssueRecord& changed);
    void writeNeighbour(std::uint16_t n);
    void requireHeaderLock() const;
    const ElectHeader& lockedHeader();
    // The history event of the change under way, which flush() records.
    void noteEvent(HistoryKind kind, std::uint16_t defaultAccount, std::vector<std::byte> body);
    // Under the history's lock (taken here): the tail, the history started
    // when it is empty. Throws ElectWriteError.
    platform::RangeLock lockHistory(HistoryTail& tail, bool hadData);
    // The history records of the log's changes that the history lacks (a
    // writer that died between the two), re-appended, and the recovery
    // itself recorded; each change before a re-appended record marked as in
    // the file first. Needs the file to hold every change of the log.
    void restoreHistory(Recovery recovery);

    platform::SharedFile file_;
    ElectRecordBuffer ElectBuffer; // the record read or to be written
    ElectJournal journal_;
    int journalError_ = 0; // errno when the journal could not be opened
    platform::RangeLock journalLock_;
    JournalLog log_;                                     // as this handle last read or wrote it
    bool replayedLog_ = false;                           // by this process's first header lock
    std::map<std::uint16_t, ElectRecordBuffer> pending_; // the change under way
    std::map<std::uint16_t, ElectRecordBuffer> seen_;    // read under this header lock
    Recovery lastRecovery_ = Recovery::none;
    std::optional<LogMark> unflushed_; // appended by flush(), not yet flushed
    HistoryFile history_;
    int historyError_ = 0;        // errno when the history could not be opened
    bool historyLeftOut_ = false; // by the votes bench alone (internal/history_left_out.h)
    bool neverAlone_ = false;     // by tests alone (internal/shared_flush.h)
    bool waitedForLock_ = false;  // the header lock was busy when asked for
    std::optional<HistoryEvent> event_;
    std::uint16_t historyActor_ = historyNoAccount;
    std::vector<HeldRecord> held_;
    FileOptions options_;
    std::uint16_t categoryCount_ = 0;
};

// The header lock: taken on construction (a bounded wait; not held when it
// stayed busy, ElectLockError when the call fails), released when the
// outermost guard of this file ends or commits. Guards nest.
class ElectLock {
  public:
    explicit ElectLock(ElectFile& file);
    // A change flushed but not committed is made under the lock first.
    ~ElectLock();
    ElectLock(const ElectLock&) = delete;
    ElectLock& operator=(const ElectLock&) = delete;

    bool held() const noexcept { return held_; }
    // The outermost guard lets the header lock go and then makes the change
    // flush() appended: on return it survives a crash or a power loss. An
    // inner guard leaves that to the outermost. Throws ElectWriteError (the
    // change is then reported failed).
    void commit();

  private:
    ElectFile& file_;
    bool held_ = false;
};

// The visit lock or mark of one record, or the news that another workstation
// holds the record alone.
class RecordLock {
  public:
    RecordLock() = default;
    RecordLock(RecordLock&& other) noexcept;
    RecordLock& operator=(RecordLock&& other) noexcept;
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;
    ~RecordLock();

    bool held() const noexcept { return file_ != nullptr; }
    bool inUse() const noexcept { return inUse_; } // another workstation holds it
    std::uint16_t record() const noexcept { return record_; }
    void release() noexcept;

  private:
    friend class ElectFile;
    ElectFile* file_ = nullptr;
    std::uint16_t record_ = 0;
    bool inUse_ = false;
};

} // namespace store

#include "store/elect_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "store/elect_journal.h"
#include "store/history_check.h"

#include "store/internal/shared_flush.h"
#include "tests/store/elect_file_fixture.h"

namespace {

using namespace elect_test;
using store::ElectFile;

// The real calls, knowing the descriptors of the log and the history.
class LogSysCalls : public platform::SysCalls {
  public:
    int open(const char* path, int flags, mode_t mode) override {
        const int fd = SysCalls::open(path, flags, mode);
        if (fd >= 0 && std::string_view(path).ends_with(".jnl")) journal = fd;
        if (fd >= 0 && std::string_view(path).ends_with("bl_history.dat")) history = fd;
        return fd;
    }
    bool isFlushLock(int fd, const struct flock* lock) const {
        return fd == journal && lock->l_type == F_WRLCK &&
               lock->l_start == static_cast<off_t>(platform::lockOffsetBase + 1);
    }
    int journal = -1;
    int history = -1;
};

// Records the writes (w), flushes (f) and header releases (u) of the elect
// file, and its log's writes (j) and flushes (F).
class OrderSysCalls : public LogSysCalls {
  public:
    std::string log;
    int open(const char* path, int flags, mode_t mode) override {
        const int fd = LogSysCalls::open(path, flags, mode);
        if (fd >= 0 && std::string_view(path).ends_with("bl_elects.dat")) elect = fd;
        return fd;
    }
    ssize_t pwrite(int fd, const void* buf, std::size_t count, off_t offset) override {
        if (fd == journal || fd == elect) log += fd == journal ? 'j' : 'w';
        return SysCalls::pwrite(fd, buf, count, offset);
    }
    int fdatasync(int fd) override {
        if (fd == journal || fd == elect) log += fd == journal ? 'F' : 'f';
        return SysCalls::fdatasync(fd);
    }
    int fcntlLock(int fd, int command, struct flock* lock) override {
        if (lock->l_type == F_UNLCK && lock->l_start == platform::lockOffsetBase &&
            lock->l_len == store::electRecordSize)
            log += 'u';
        return SysCalls::fcntlLock(fd, command, lock);
    }
    int elect = -1;
};

// A change is in the log before any of it goes into the data file, and in
// the log flushed first: alone, all under one hold of the header lock; with
// other workstations' changes in flight, the log is flushed once the lock
// is let go (their changes written meanwhile share the flush), and only
// then is the change written into the file. Either way before the user is
// told it is done; the data file needs no flush of its own.
TEST(ElectFileFlush, EveryChangeIsFlushedToTheLogBeforeItsDataIsWritten) {
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "changes in flight" : "alone");
        DataDir dir;
        OrderSysCalls sys;
        ElectFile elect;
        if (shared) store::shareEveryFlush(elect);
        elect.openElectFile(dir.electPath(), {&sys});
        store::CategoriesFile cats;
        store::CategoryTexts texts = cats.loadCategories(dir.catsPath(), 0, {&sys});
        struct Case {
            const char* what;
            std::function<void()> change;
        } const cases[] = {
            {"category", [&] { cats.appendCategory(elect, texts, "Roads"); }},
            {"new issue", [&] { newIssue(elect, 0); }},
            {"second issue", [&] { newIssue(elect, 0); }},
            {"vote", [&] { elect.addVoterEntry(1, 1, 0); }},
            {"vote opening an extension",
             [&] {
                 for (std::uint16_t a = 1; a < 8; ++a)
                     elect.addVoterEntry(1, 1, a);
                 sys.log.clear();
                 elect.addVoterEntry(1, 1, 8);
             }},
            {"edit",
             [&] {
                 elect.updateIssue(1, [](store::IssueRecord& i) { store::setIssueText(i, "New"); });
             }},
            {"settlement", [&] { elect.settleIssue(1, store::verdictAyes, 1); }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            sys.log.clear();
            c.change();
            const std::string& log = sys.log;
            const std::size_t released = log.find('u'), flushed = log.find('F'),
                              written = log.find('w');
            ASSERT_NE(released, std::string::npos) << log;
            EXPECT_EQ(log.find('u', released + 1), std::string::npos) << "one hold: " << log;
            EXPECT_LT(log.find('j'), flushed) << log;
            EXPECT_TRUE(flushed != std::string::npos && written != std::string::npos &&
                        flushed < written)
                << log;
            if (shared)
                EXPECT_GT(flushed, released) << "flushed once the lock went: " << log;
            else
                EXPECT_LT(written, released) << "all under the lock: " << log;
            EXPECT_EQ(log.find('f'), std::string::npos) << log;
        }
    }
}

// The log's flush lock refused (X's calls), or the next applied marks
// refused (C's calls): an applied mark is the log's only 4-byte write.
class RefusingSysCalls : public LogSysCalls {
  public:
    bool refuseFlushLock = false;
    int refuseMarks = 0;
    ssize_t pwrite(int fd, const void* buf, std::size_t count, off_t offset) override {
        if (fd == journal && count == 4 && refuseMarks > 0) return --refuseMarks, errno = EIO, -1;
        return SysCalls::pwrite(fd, buf, count, offset);
    }
    int fcntlLock(int fd, int command, struct flock* lock) override {
        if (refuseFlushLock && isFlushLock(fd, lock)) return errno = EIO, -1;
        return SysCalls::fcntlLock(fd, command, lock);
    }
};

// Sets issue n's text: made, or failed (reported, or thrown).
bool editText(ElectFile& elect, std::uint16_t n, const std::string& text) {
    try {
        return elect
            .updateIssue(n, [&](store::IssueRecord& issue) { store::setIssueText(issue, text); })
            .done();
    } catch (const store::ElectWriteError&) {
        return false;
    }
}

// The room left in dir's log, and the size of its last change.
std::pair<std::uint64_t, std::uint64_t> logRoom(const DataDir& dir) {
    store::ElectJournal journal;
    journal.openReadOnly(store::journalPathFor(dir.electPath()), platform::SysCalls::real());
    store::JournalLog log;
    journal.refresh(log);
    return {store::maxJournalBytes - log.end, log.end - log.lastAt};
}

// Issues 1 to 3 in one category, then edits of issue 1, all of one size,
// until `more` further edits fit in the log and one more does not.
void fillLogLeaving(ElectFile& w, const DataDir& dir, int more) {
    w.openElectFile(dir.electPath());
    makeCategories(w, dir, 1);
    for (std::uint16_t expected = 1; expected <= 3; ++expected)
        ASSERT_EQ(newIssue(w, 0), expected);
    for (int i = 0;; ++i) {
        ASSERT_TRUE(editText(w, 1, "Fill " + std::to_string(i % 10)));
        const auto [left, size] = logRoom(dir);
        if (left < static_cast<std::uint64_t>(more + 1) * size) return;
    }
}

// Two changes flushed and not yet in the file (their workstation found the
// flush lock failing), then a checkpoint whose first applied mark fails:
// tried again, it holds, and both changes go into the file before the log
// that held them is retired. A mark that fails twice stops the writing,
// and the checkpoint too: the change that needed it is reported failed,
// and the log keeps the rest for the next holder.
TEST(ElectFileFlush, ACheckpointRetiresOnlyChangesInTheFile) {
    for (const int refused : {1, 2}) {
        SCOPED_TRACE(std::to_string(refused) + " marks refused");
        DataDir dir;
        ElectFile w;
        ASSERT_NO_FATAL_FAILURE(fillLogLeaving(w, dir, 2));
        const std::string filled = store::issueText(w.readElectRecord(1));
        RefusingSysCalls xSys, cSys;
        ElectFile x, c;
        x.openElectFile(dir.electPath(), {&xSys});
        c.openElectFile(dir.electPath(), {&cSys});
        store::shareEveryFlush(x);
        xSys.refuseFlushLock = true;
        ASSERT_TRUE(editText(x, 2, "Fill X"));
        ASSERT_TRUE(editText(x, 3, "Fill Y"));
        cSys.refuseMarks = refused;
        const bool made = editText(c, 1, "Fill C");
        EXPECT_EQ(cSys.refuseMarks, 0) << "the marks were refused";
        EXPECT_EQ(made, refused == 1);
        EXPECT_EQ(logRoom(dir).first > store::maxJournalBytes / 2, made)
            << "a checkpoint retired the log";
        ElectFile later;
        later.openElectFile(dir.electPath());
        const std::pair<std::uint16_t, std::string> expected[] = {
            {1, made ? "Fill C" : filled}, {2, "Fill X"}, {3, "Fill Y"}};
        for (const auto& [n, text] : expected)
            EXPECT_EQ(store::issueText(later.readElectRecord(n)), text) << "issue " << n;
    }
}

// The log's first flush fails once armed; first, it lets `during` run.
class FailingFlushSysCalls : public LogSysCalls {
  public:
    std::function<void()> during;
    int fdatasync(int fd) override {
        if (fd != journal || !during) return SysCalls::fdatasync(fd);
        std::exchange(during, nullptr)();
        return errno = EIO, -1;
    }
};

// Announces the first wait for the log's flush lock.
class FlushLockWatch : public LogSysCalls {
  public:
    std::promise<void> waiting;
    bool told = false;
    int fcntlLock(int fd, int command, struct flock* lock) override {
        if (isFlushLock(fd, lock) && !std::exchange(told, true)) waiting.set_value();
        return SysCalls::fcntlLock(fd, command, lock);
    }
};

// A's log flush fails after the header lock went, while B, holding the
// header lock, waits for the flush lock for its checkpoint. A makes its
// flush again under the header lock, but lets the flush lock go first:
// else each would wait for the other until its wait ran out.
TEST(ElectFileFlush, AFlushMadeAgainNeverWaitsForTheHeaderLockHoldingTheFlushLock) {
    DataDir dir;
    ElectFile w;
    ASSERT_NO_FATAL_FAILURE(fillLogLeaving(w, dir, 1));
    using std::chrono::milliseconds;
    const platform::WaitPolicy wait{milliseconds{1000}, milliseconds{1}, milliseconds{20}};
    FailingFlushSysCalls aSys;
    FlushLockWatch bSys;
    ElectFile a, b;
    a.openElectFile(dir.electPath(), {&aSys, wait});
    b.openElectFile(dir.electPath(), {&bSys, wait});
    store::shareEveryFlush(a);
    std::thread other;
    bool bMade = false;
    aSys.during = [&] {
        other = std::thread([&] { bMade = editText(b, 3, "Fill B"); });
        bSys.waiting.get_future().wait();
        std::this_thread::sleep_for(milliseconds{20}); // into its wait
    };
    const bool aMade = editText(a, 2, "Fill A");
    if (other.joinable()) other.join();
    EXPECT_TRUE(aMade);
    EXPECT_TRUE(bMade);
    ElectFile later;
    later.openElectFile(dir.electPath());
    EXPECT_EQ(store::issueText(later.readElectRecord(2)), aMade ? "Fill A" : "Question");
    EXPECT_EQ(store::issueText(later.readElectRecord(3)), bMade ? "Fill B" : "Question");
}

// Lets `during` run at the first ask for the log's flush lock once armed.
class FlushLockHook : public LogSysCalls {
  public:
    std::function<void()> during;
    int fcntlLock(int fd, int command, struct flock* lock) override {
        if (during && isFlushLock(fd, lock)) std::exchange(during, nullptr)();
        return SysCalls::fcntlLock(fd, command, lock);
    }
};

// Issues 1 to 3, and two workstations whose first locks are taken: X stops
// at its first ask for the flush lock once armed, Z's flush lock is refused.
struct TwoInFlight {
    DataDir dir;
    FlushLockHook xSys;
    RefusingSysCalls zSys;
    ElectFile x, z;
    bool zMade = false;

    void open() {
        ElectFile w;
        w.openElectFile(dir.electPath());
        makeCategories(w, dir, 1);
        for (std::uint16_t expected = 1; expected <= 3; ++expected)
            ASSERT_EQ(newIssue(w, 0), expected);
        x.openElectFile(dir.electPath(), {&xSys});
        z.openElectFile(dir.electPath(), {&zSys});
        store::shareEveryFlush(x);
        store::shareEveryFlush(z);
        ASSERT_TRUE(editText(x, 1, "First X"));
        ASSERT_TRUE(editText(z, 1, "First Z"));
        zSys.refuseFlushLock = true;
    }
    // X's edit of issue 2 is in flight on its way to the flush lock, and
    // Z's of issue 3 after it, left for a later change; then `meanwhile`.
    bool editBoth(const std::function<void()>& meanwhile) {
        xSys.during = [&] {
            zMade = editText(z, 3, "Fill Z");
            meanwhile();
        };
        return editText(x, 2, "Fill X");
    }
    // Each change's event the history holds, and how often.
    std::map<std::uint64_t, int> recorded() const {
        std::map<std::uint64_t, int> counts;
        for (const store::HistoryEntry& entry :
             store::readHistoryFile(dir.file("bl_history.dat")).entries)
            if (entry.event.tag != 0) ++counts[entry.event.tag];
        return counts;
    }
};

void expectEachRecordedOnce(const std::map<std::uint64_t, int>& recorded) {
    for (const auto& [tag, count] : recorded)
        EXPECT_EQ(count, 1) << "the history records change " << tag << " " << count << " times";
}

// Y takes its first header lock with X's and Z's changes in flight: Y
// writes both into the file, edits X's issue and is alone. X, whose log
// ends at its own change, must find it marked as in the file: else it
// writes it again, over Y's later edit of the same record, and records it
// twice.
TEST(ElectFileFlush, ChangesInFlightAtAFirstLockAreMarkedEachAsInTheFile) {
    TwoInFlight w;
    ASSERT_NO_FATAL_FAILURE(w.open());
    ElectFile y;
    bool yMade = false;
    EXPECT_TRUE(w.editBoth([&] {
        y.openElectFile(w.dir.electPath());
        yMade = editText(y, 2, "Fill Y");
    }));
    EXPECT_TRUE(w.zMade);
    EXPECT_TRUE(yMade);
    EXPECT_EQ(store::issueText(y.readElectRecord(2)), "Fill Y");
    EXPECT_EQ(store::issueText(y.readElectRecord(3)), "Fill Z");
    expectEachRecordedOnce(w.recorded());
}

// Fails once the history's n-th write (0: none), or its first flush.
class HistoryFaultSysCalls : public LogSysCalls {
  public:
    int failWrite = 0;
    bool failFlush = false;
    ssize_t pwrite(int fd, const void* buf, std::size_t count, off_t offset) override {
        if (fd == history && failWrite > 0 && --failWrite == 0) return errno = EIO, -1;
        return SysCalls::pwrite(fd, buf, count, offset);
    }
    int fdatasync(int fd) override {
        if (fd == history && std::exchange(failFlush, false)) return errno = EIO, -1;
        return SysCalls::fdatasync(fd);
    }
};

// Y's first lock writes X's and Z's changes into the file, then stops at a
// write or the flush of the history: X's event, Z's, the recovery's record
// or the flush. X finds its change marked, or writes it in with its event;
// either way each event is recorded once, and a later first lock records
// what is missing.
TEST(ElectFileFlush, ARecoveryStoppedInTheHistoryLeavesEachEventRecordedOnce) {
    const struct {
        const char* what;
        int write;
        bool flush;
    } cases[] = {{"X's event", 1, false},
                 {"Z's event", 2, false},
                 {"the recovery's record", 3, false},
                 {"the flush", 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TwoInFlight w;
        ASSERT_NO_FATAL_FAILURE(w.open());
        HistoryFaultSysCalls ySys;
        ySys.failWrite = c.write;
        ySys.failFlush = c.flush;
        ElectFile y;
        bool yFailed = false;
        EXPECT_TRUE(w.editBoth([&] {
            try {
                y.openElectFile(w.dir.electPath(), {&ySys});
            } catch (const store::ElectWriteError&) {
                yFailed = true;
            }
        }));
        EXPECT_TRUE(w.zMade);
        EXPECT_TRUE(yFailed) << "the history did not fail";
        expectEachRecordedOnce(w.recorded());
        ElectFile later;
        later.openElectFile(w.dir.electPath());
        EXPECT_EQ(store::issueText(later.readElectRecord(2)), "Fill X");
        EXPECT_EQ(store::issueText(later.readElectRecord(3)), "Fill Z");
        const std::map<std::uint64_t, int> recorded = w.recorded();
        expectEachRecordedOnce(recorded);
        EXPECT_EQ(recorded.size(), 8u) << "a category, 3 issues and 4 edits";
    }
}

// Counts the reads of each record of the data file (not the journal's).
class ReadCountSysCalls : public LogSysCalls {
  public:
    std::map<off_t, int> reads;
    ssize_t pread(int fd, void* buf, std::size_t count, off_t offset) override {
        if (fd != journal && fd != history) ++reads[offset];
        return SysCalls::pread(fd, buf, count, offset);
    }
};

// On a network share every read is a round trip to the server: a vote reads
// each record it needs once under the header lock, its journal included.
TEST(ElectFileReads, AVoteReadsEachRecordOnceUnderTheHeaderLock) {
    DataDir dir;
    ReadCountSysCalls sys;
    ElectFile elect;
    elect.openElectFile(dir.electPath(), {&sys});
    makeCategories(elect, dir, 1);
    const std::uint16_t n = newIssue(elect, 0);
    for (std::uint16_t a = 0; a < 20; ++a) // 8 in the issue, 12 in its extension
        ASSERT_TRUE(elect.addVoterEntry(n, 0, a));
    for (const std::uint16_t account : {std::uint16_t{30}, std::uint16_t{15}}) {
        SCOPED_TRACE(account); // an entry appended, an invitation filled
        sys.reads.clear();
        ASSERT_TRUE(elect.addVoterEntry(n, 1, account));
        EXPECT_EQ(sys.reads.size(), 3u); // the header, the issue, its extension
        for (const auto& [offset, count] : sys.reads)
            EXPECT_EQ(count, 1) << "record at " << offset;
    }
    // What the vote wrote is read back from the file in the next change.
    sys.reads.clear();
    EXPECT_EQ(elect.readElectRecord(n).entryCount, 21);
}

} // namespace

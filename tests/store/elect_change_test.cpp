#include "store/elect_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "store/internal/shared_flush.h"
#include "tests/store/elect_file_fixture.h"

namespace {

using namespace elect_test;
using store::ElectFile;

// Records the writes (w), flushes (f) and header releases (u) of the elect
// file, and its log's writes (j) and flushes (F).
class OrderSysCalls : public platform::SysCalls {
  public:
    std::string log;
    int open(const char* path, int flags, mode_t mode) override {
        const int fd = SysCalls::open(path, flags, mode);
        if (fd >= 0 && std::string_view(path).ends_with(".jnl")) journal = fd;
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
    int journal = -1, history = -1, elect = -1;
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

// Counts the reads of each record of the data file (not the journal's).
class ReadCountSysCalls : public platform::SysCalls {
  public:
    std::map<off_t, int> reads;
    int open(const char* path, int flags, mode_t mode) override {
        const int fd = SysCalls::open(path, flags, mode);
        if (fd >= 0 && std::string_view(path).ends_with(".jnl")) journal = fd;
        if (fd >= 0 && std::string_view(path).ends_with("bl_history.dat")) history = fd;
        return fd;
    }
    ssize_t pread(int fd, void* buf, std::size_t count, off_t offset) override {
        if (fd != journal && fd != history) ++reads[offset];
        return SysCalls::pread(fd, buf, count, offset);
    }
    int journal = -1, history = -1, elect = -1;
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

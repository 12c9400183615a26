#include "store/elect_journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "elect_test_support.h"
#include "platform/faulty_sys_calls.h"
#include "platform/file_error.h"
#include "store/elect_check.h"

namespace {

using namespace elect_test;
using store::ElectFile;
using store::JournalImage;
using store::Recovery;

store::ElectRecordBuffer filled(std::uint8_t value) {
    store::ElectRecordBuffer record;
    record.bytes().fill(std::byte{value});
    return record;
}

// Records 1 (in the file) and 3 (beyond its end, so the change grows it).
JournalImage sampleImage() {
    JournalImage image;
    image.sizeBefore = 2 * store::electRecordSize;
    image.sizeAfter = 4 * store::electRecordSize;
    image.records.push_back({1, filled(0x11), filled(0x22)});
    image.records.push_back({3, filled(0), filled(0x33)});
    return image;
}

// The sample, then record 1 written once more with a history event (of a
// length no multiple of a word).
std::vector<JournalImage> sampleChanges() {
    JournalImage second;
    second.sizeBefore = second.sizeAfter = 4 * store::electRecordSize;
    second.records.push_back({1, filled(0x22), filled(0x44)});
    second.history.assign(23, std::byte{0x5A});
    return {sampleImage(), second};
}

constexpr std::uint64_t sampleSalt = 77;

TEST(ElectJournal, ChangesComeBackWholeInOrderUpToTheFirstDamage) {
    const std::vector<std::byte> bytes = store::encodeJournal(sampleSalt, sampleChanges());
    const std::size_t firstEnd =
        store::journalHeaderSize + store::changeHeaderSize + 2 * store::journalEntrySize;
    const store::JournalLog back = store::decodeJournal(bytes);
    ASSERT_FALSE(back.damaged);
    EXPECT_EQ(back.salt, sampleSalt);
    ASSERT_EQ(back.changes.size(), 2u);
    EXPECT_EQ(back.changes[0].sizeBefore, 688u);
    EXPECT_EQ(back.changes[0].sizeAfter, 1376u);
    EXPECT_EQ(back.changes[0].records[1].record, 3);
    EXPECT_EQ(back.changes[1].records[0].after.bytes()[0], std::byte{0x44});
    EXPECT_EQ(back.changes[1].history, sampleChanges()[1].history);
    EXPECT_EQ(back.end, bytes.size());
    EXPECT_EQ(back.end, firstEnd + store::changeHeaderSize + store::journalEntrySize + 23)
        << "a history event takes its own length";
    EXPECT_EQ(back.lastAt, firstEnd);
    EXPECT_FALSE(back.lastApplied);

    const store::JournalLog none = store::decodeJournal({});
    EXPECT_TRUE(!none.damaged && none.changes.empty() && none.end == 0);
    EXPECT_EQ(store::decodeJournal(std::vector<std::byte>(100)).end, 0u);

    struct Case {
        const char* what;
        std::function<void(std::vector<std::byte>&)> damage;
        std::size_t changes; // left whole; damaged when ~0
    } const cases[] = {
        {"the last cut short", [](auto& b) { b.resize(b.size() - 1); }, 1},
        {"a flipped byte in the last", [&](auto& b) { b[b.size() - 1] ^= std::byte{1}; }, 1},
        {"a flipped byte in the first (the chain breaks)",
         [](auto& b) { b[store::journalHeaderSize + 40] ^= std::byte{1}; }, 0},
        {"a flipped size", [](auto& b) { b[store::journalHeaderSize + 8] ^= std::byte{1}; }, 0},
        {"the applied mark set (outside the checksum)",
         [&](auto& b) { b[firstEnd + 4] = std::byte{1}; }, 2},
        {"a newer salt: the changes are an older generation's",
         [](auto& b) {
             const std::vector<std::byte> header = store::encodeJournalHeader(sampleSalt + 1);
             std::copy(header.begin(), header.end(), b.begin());
         },
         0},
        {"a flipped salt", [](auto& b) { b[8] ^= std::byte{1}; }, ~std::size_t{0}},
        {"the earlier journal's magic", [](auto& b) { b[7] = std::byte{'1'}; }, ~std::size_t{0}},
    };
    for (const Case& c : cases) {
        std::vector<std::byte> damaged = bytes;
        c.damage(damaged);
        const store::JournalLog log = store::decodeJournal(damaged);
        if (c.changes == ~std::size_t{0}) {
            EXPECT_TRUE(log.damaged) << c.what;
        } else {
            EXPECT_FALSE(log.damaged) << c.what;
            EXPECT_EQ(log.changes.size(), c.changes) << c.what;
        }
    }
    // Well formed but impossible: a record twice, or beyond the size after.
    for (auto change : {+[](JournalImage& i) { i.records[1].record = 1; },
                        +[](JournalImage& i) { i.sizeAfter = 3 * store::electRecordSize; },
                        +[](JournalImage& i) { i.sizeBefore = i.sizeAfter + 1; }}) {
        std::vector<JournalImage> bad = {sampleImage()};
        change(bad[0]);
        EXPECT_TRUE(store::decodeJournal(store::encodeJournal(sampleSalt, bad)).changes.empty());
    }
}

// Workstations of one group share the log: its checksums are fixed values,
// whatever the machine's byte order or word size.
TEST(ElectJournal, ItsChecksumsAreTheSameOnEveryMachine) {
    const std::vector<std::byte> header = store::encodeJournalHeader(sampleSalt);
    std::uint64_t seed = 0;
    for (int i = 7; i >= 0; --i)
        seed = (seed << 8) | std::to_integer<std::uint64_t>(header[24 + i]);
    EXPECT_EQ(seed, 0xf8e26bae4bfaeda5ULL);
    JournalImage image;
    image.sizeBefore = image.sizeAfter = 2 * store::electRecordSize;
    image.records.push_back({1, filled(0), filled(0)});
    image.history.assign(5, std::byte{1});
    EXPECT_EQ(store::chainOf(store::encodeChange(image, seed)), 0xaf66672c3cb4d3a4ULL);
}

TEST(ElectJournal, ALogFitsOnlyTheFileItWasWrittenFor) {
    struct Case {
        const char* what;
        Bytes data;
        bool fits;
    };
    auto file = [](std::uint8_t r1, int r3, std::size_t length) {
        Bytes b(4 * store::electRecordSize, 0);
        std::fill_n(b.begin() + at(1, 0), store::electRecordSize, r1);
        if (r3 >= 0) std::fill_n(b.begin() + at(3, 0), store::electRecordSize, r3);
        b.resize(length);
        return b;
    };
    Bytes torn = file(0x11, -1, 688);
    std::fill_n(torn.begin() + at(1, 100), 100, 0x22);
    Bytes mixed = file(0x22, 0x33, 1376);
    std::fill_n(mixed.begin() + at(1, 100), 100, 0x44);
    const Case cases[] = {
        {"before the changes", file(0x11, -1, 688), true},
        {"after the first", file(0x22, 0x33, 1376), true},
        {"after both", file(0x44, 0x33, 1376), true},
        {"the second's write kept, the first's growth lost", file(0x44, -1, 688), true},
        {"record 1 written in part", torn, true},
        {"record 1 mixing the two changes", mixed, true},
        {"record 1 holds something else", file(0x55, -1, 688), false},
        {"the growth holds something else", file(0x11, 0x55, 1376), false},
        {"shorter than before", file(0x11, -1, 600), false},
        {"longer than after", file(0x22, 0x33, 1400), false},
    };
    const std::vector<JournalImage> changes = sampleChanges();
    for (const Case& c : cases) {
        const auto read = [&](std::uint64_t offset, std::span<std::byte> buffer) {
            if (offset >= c.data.size()) return std::size_t{0};
            const std::size_t n = std::min(buffer.size(), c.data.size() - offset);
            std::memcpy(buffer.data(), c.data.data() + offset, n);
            return n;
        };
        EXPECT_EQ(store::journalFitsData(changes, c.data.size(), read), c.fits) << c.what;
        EXPECT_EQ(store::dataHoldsChanges(changes, c.data.size(), read),
                  std::string(c.what) == "after both")
            << c.what;
    }
}

class ElectJournalRecovery : public ::testing::Test {
  protected:
    void SetUp() override {
        ElectFile elect;
        elect.openElectFile(dir.electPath());
        makeCategories(elect, dir, 1);
        newIssue(elect, 0, "First");
        before = readBytes(dir.electPath());
        // The change a second issue makes, taken from a copy.
        ElectFile scratch;
        const std::string copy = dir.file("copy.dat");
        writeBytes(copy, before);
        scratch.openElectFile(copy);
        newIssue(scratch, 0, "Second");
        after = readBytes(copy);
        image.sizeBefore = before.size();
        image.sizeAfter = after.size();
        for (std::uint16_t r = 0; r <= 2; ++r) {
            store::JournalRecord record{r, {}, recordIn(after, r)};
            if (at(r + 1, 0) <= before.size()) record.before = recordIn(before, r);
            image.records.push_back(record);
        }
    }
    // A log of the change alone, not marked applied.
    void writeJournal(const JournalImage& change, std::uint64_t salt = sampleSalt) {
        const std::vector<JournalImage> changes = {change};
        writeRaw(store::encodeJournal(salt, changes));
    }
    void writeRaw(const std::vector<std::byte>& bytes) {
        Bytes raw(bytes.size());
        std::memcpy(raw.data(), bytes.data(), bytes.size());
        writeBytes(journalPath(), raw);
    }
    std::string journalPath() const { return dir.file("bl_elects.jnl"); }
    store::JournalLog journal() const {
        const Bytes raw = readBytes(journalPath());
        std::vector<std::byte> bytes(raw.size());
        std::memcpy(bytes.data(), raw.data(), raw.size());
        return store::decodeJournal(bytes);
    }
    // The data file with only the header of the change written.
    void cutAfterHeader() {
        Bytes half = before;
        std::copy_n(after.begin(), store::electRecordSize, half.begin());
        writeBytes(dir.electPath(), half);
    }

    DataDir dir;
    Bytes before, after;
    JournalImage image;
};

TEST_F(ElectJournalRecovery, TheNextHeaderLockCompletesAChangeCutShortAndMarksItApplied) {
    writeJournal(image);
    cutAfterHeader();
    // blcheck sees the change as the next holder will make it, and says so.
    const store::DataSnapshot snapshot = store::readDataFiles(dir.electPath(), dir.catsPath());
    const store::CheckResult check = store::checkDataFiles(snapshot);
    EXPECT_TRUE(check.sound()) << check.faults.front();
    ASSERT_EQ(check.notes.size(), 1u);
    EXPECT_NE(check.notes[0].find("bl_elects.jnl"), std::string::npos) << check.notes[0];
    EXPECT_EQ(check.activeIssues.size(), 2u);

    ElectFile next;
    next.openElectFile(dir.electPath());
    EXPECT_EQ(next.lastRecovery(), Recovery::completed);
    EXPECT_EQ(readBytes(dir.electPath()), after);
    const store::JournalLog log = journal();
    EXPECT_EQ(log.changes.size(), 1u) << "a change stays in the log until a checkpoint";
    EXPECT_TRUE(log.lastApplied);
    EXPECT_EQ(next.readElectHeader().value().activeCount, 2);
    // A log whose changes the file holds is normal, and no note.
    EXPECT_TRUE(
        store::checkDataFiles(store::readDataFiles(dir.electPath(), dir.catsPath())).notes.empty());
}

// A workstation open since before the crash: its next header lock flushes
// the change the dead writer left (no one else is flushing it) and
// completes it.
TEST_F(ElectJournalRecovery, AWorkstationOpenSinceBeforeTheCrashCompletesTheChangeAtItsNextLock) {
    ElectFile reader;
    reader.openElectFile(dir.electPath());
    writeJournal(image);
    cutAfterHeader();
    EXPECT_NE(readBytes(dir.electPath()), after);
    EXPECT_EQ(reader.recoverElectFile(dir.electPath()), Recovery::completed);
    EXPECT_EQ(reader.readElectHeader().value().activeCount, 2);
    EXPECT_EQ(readBytes(dir.electPath()), after);
}

// The data file's writes are never flushed by the change: a machine that
// loses its cache loses them, even where the log marks them applied.
TEST_F(ElectJournalRecovery, AProcessFirstReappliesEveryChangeTheFileLostWithItsMachine) {
    writeJournal(image);
    Bytes raw = readBytes(journalPath());
    raw.at(store::journalHeaderSize + 4) = 1; // marked applied
    writeBytes(journalPath(), raw);
    writeBytes(dir.electPath(), before);
    ElectFile next;
    next.openElectFile(dir.electPath());
    EXPECT_EQ(next.lastRecovery(), Recovery::completed);
    EXPECT_EQ(readBytes(dir.electPath()), after);
}

TEST_F(ElectJournalRecovery, ALogNotWholeOlderOrNotThisFilesWritesNothing) {
    struct Case {
        const char* what;
        std::function<void()> plant;
        Recovery found;
    } const cases[] = {
        {"cut short",
         [&] {
             const std::vector<JournalImage> changes = {image};
             std::vector<std::byte> bytes = store::encodeJournal(sampleSalt, changes);
             bytes.resize(bytes.size() - 300);
             writeRaw(bytes);
         },
         Recovery::none},
        {"an older generation's, past a checkpoint",
         [&] {
             const std::vector<JournalImage> changes = {image};
             std::vector<std::byte> bytes = store::encodeJournal(sampleSalt, changes);
             const std::vector<std::byte> header = store::encodeJournalHeader(sampleSalt + 1);
             std::copy(header.begin(), header.end(), bytes.begin());
             writeRaw(bytes);
         },
         Recovery::none},
        {"another file's",
         [&] {
             JournalImage foreign = image;
             foreign.records[1].before = filled(0x5A);
             foreign.records[1].after = filled(0xA5);
             writeJournal(foreign);
         },
         Recovery::ignored},
        {"a damaged header",
         [&] {
             writeJournal(image);
             Bytes raw = readBytes(journalPath());
             raw.at(9) ^= 1;
             writeBytes(journalPath(), raw);
         },
         Recovery::ignored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(dir.electPath(), before);
        c.plant();
        ElectFile next;
        next.openElectFile(dir.electPath());
        EXPECT_EQ(next.lastRecovery(), c.found);
        EXPECT_EQ(readBytes(dir.electPath()), before);
        const store::JournalLog log = journal();
        EXPECT_FALSE(log.damaged);
        EXPECT_TRUE(log.changes.empty());
    }
}

// A change in the log may have been reported made: it is never undone by
// another workstation, and one the file has no room for stays in the log
// until there is room.
TEST_F(ElectJournalRecovery, AChangeThatCannotGrowTheFileStaysInTheLogUntilItFits) {
    writeJournal(image);
    cutAfterHeader();
    // Every write past the header fails (the disk is full).
    struct NoRoom : platform::SysCalls {
        ssize_t pwrite(int fd, const void* buf, std::size_t count, off_t offset) override {
            if (offset >= static_cast<off_t>(2 * store::electRecordSize)) return errno = ENOSPC, -1;
            return SysCalls::pwrite(fd, buf, count, offset);
        }
    } sys;
    {
        ElectFile full;
        EXPECT_THROW(full.openElectFile(dir.electPath(), {&sys}), store::ElectWriteError);
    }
    EXPECT_EQ(journal().changes.size(), 1u);
    ElectFile next;
    next.openElectFile(dir.electPath());
    EXPECT_EQ(next.lastRecovery(), Recovery::completed);
    EXPECT_TRUE(next.readElectHeader().has_value());
}

// Two handles on one log: whatever the other did between two of its holds,
// a handle that reads only what follows its last change finds what a whole
// read finds.
class ElectJournalRefresh : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::remove(path());
        myLog = otherLog = {};
        data = platform::SharedFile::tryOpen(dir.electPath(), platform::OpenMode::createIfMissing);
        ASSERT_TRUE(mine.open(path(), data, platform::SysCalls::real()));
        ASSERT_TRUE(other.open(path(), data, platform::SysCalls::real()));
        // Three changes of this handle, the last marked applied: far enough
        // into the log that a checkpoint and one change end before its last.
        for (std::uint8_t v = 1; v <= 3; ++v)
            mine.append(myLog, change(v));
        mine.markApplied(myLog, myLog.changes.size() - 1);
        other.refresh(otherLog);
    }
    std::string path() const { return dir.file("bl_elects.jnl"); }
    static JournalImage change(std::uint8_t value) {
        JournalImage image;
        image.sizeBefore = image.sizeAfter = 4 * store::electRecordSize;
        image.records.push_back({1, filled(value), filled(static_cast<std::uint8_t>(value + 1))});
        if (value % 2 == 0) image.records.push_back({2, filled(value), filled(0x7F)});
        return image;
    }
    // The other's change, appended whole but for its last bytes.
    void tornChange() {
        std::vector<std::byte> bytes = store::encodeChange(change(9), otherLog.chain);
        bytes.resize(bytes.size() - 100);
        const Bytes raw = readBytes(path());
        Bytes torn(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(otherLog.end));
        for (std::byte b : bytes)
            torn.push_back(std::to_integer<unsigned char>(b));
        if (torn.size() < raw.size())
            torn.insert(torn.end(), raw.begin() + static_cast<std::ptrdiff_t>(torn.size()),
                        raw.end());
        writeBytes(path(), torn);
    }
    static void expectSame(const store::JournalLog& got, const store::JournalLog& whole) {
        EXPECT_EQ(got.damaged, whole.damaged);
        EXPECT_EQ(got.salt, whole.salt);
        EXPECT_EQ(got.end, whole.end);
        EXPECT_EQ(got.lastAt, whole.lastAt);
        EXPECT_EQ(got.chain, whole.chain);
        EXPECT_EQ(got.lastApplied, whole.lastApplied);
        EXPECT_EQ(got.applied, whole.applied);
        ASSERT_EQ(got.changes.size(), whole.changes.size());
        for (std::size_t i = 0; i < got.changes.size(); ++i) {
            ASSERT_EQ(got.changes[i].records.size(), whole.changes[i].records.size());
            EXPECT_EQ(got.changes[i].records.back().after.bytes(),
                      whole.changes[i].records.back().after.bytes());
        }
        EXPECT_TRUE(got.known);
    }

    DataDir dir;
    platform::SharedFile data;
    store::ElectJournal mine, other;
    store::JournalLog myLog, otherLog;
};

TEST_F(ElectJournalRefresh, ReadingOnlyTheNewTailFindsWhatAWholeReadFinds) {
    struct Case {
        const char* what;
        std::function<void()> meanwhile;
        std::size_t changes;
        bool live; // the last change not marked applied
    } const cases[] = {
        {"nothing", [] {}, 3, false},
        {"two changes, the last not yet applied",
         [&] {
             other.append(otherLog, change(4));
             other.markApplied(otherLog, otherLog.changes.size() - 1);
             other.append(otherLog, change(5));
         },
         5, true},
        {"a checkpoint and one change, ending before this handle's last",
         [&] {
             other.reset(otherLog);
             other.append(otherLog, change(6));
             other.markApplied(otherLog, otherLog.changes.size() - 1);
             ASSERT_LT(otherLog.end, myLog.lastAt);
         },
         1, false},
        {"a checkpoint and changes beyond this handle's end",
         [&] {
             other.reset(otherLog);
             for (std::uint8_t v = 10; v <= 14; ++v)
                 other.append(otherLog, change(v));
         },
         5, true},
        {"its last change, not applied, taken back and another in its place",
         [&] {
             mine.append(myLog, change(4));
             other.refresh(otherLog);
             other.retract(otherLog);
             other.append(otherLog, change(5));
             other.markApplied(otherLog, otherLog.changes.size() - 1);
         },
         4, false},
        {"its last change, not applied, taken back",
         [&] {
             mine.append(myLog, change(4));
             other.refresh(otherLog);
             other.retract(otherLog);
         },
         3, false},
        {"a change cut short after the last", [&] { tornChange(); }, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.meanwhile();
        mine.refresh(myLog);
        EXPECT_EQ(!myLog.lastApplied, c.live);
        const store::JournalLog whole = mine.read();
        expectSame(myLog, whole);
        EXPECT_EQ(whole.changes.size(), c.changes);
        // Both handles go on from there.
        mine.append(myLog, change(20));
        other.refresh(otherLog);
        expectSame(otherLog, other.read());
    }
}

// A write of this handle that fails leaves its copy of the log unknown: the
// next refresh reads the log whole, whatever the write left.
TEST_F(ElectJournalRefresh, AFailedWriteOfTheHandleMakesTheNextReadWhole) {
    platform::FaultySysCalls sys(platform::Fault::error, 1);
    store::ElectJournal faulty;
    ASSERT_TRUE(faulty.open(path(), data, sys));
    store::JournalLog log;
    faulty.refresh(log);
    EXPECT_THROW(faulty.append(log, change(4)), platform::FileError);
    EXPECT_FALSE(log.known);
    faulty.refresh(log);
    expectSame(log, faulty.read());
    EXPECT_EQ(log.changes.size(), 3u);
}

// A handle that knows the log reads only its last change's tail and the
// log's header again, whether or not its changes carry a history event.
TEST_F(ElectJournalRefresh, ARefreshWithNothingNewReadsOnlyTheTailAndTheHeader) {
    struct CountedReads : platform::SysCalls {
        int count = 0;
        std::size_t fromStart = 0; // the most bytes one read took from offset 0
        ssize_t pread(int fd, void* buf, std::size_t n, off_t offset) override {
            if (offset == 0) fromStart = std::max(fromStart, n);
            return ++count, SysCalls::pread(fd, buf, n, offset);
        }
    } counted;
    store::ElectJournal reader;
    ASSERT_TRUE(reader.open(path(), data, counted));
    for (const bool history : {false, true}) {
        SCOPED_TRACE(history ? "with a history event" : "without");
        JournalImage image = change(4);
        if (history) image.history.assign(40, std::byte{0x5A});
        mine.append(myLog, image);
        store::JournalLog log;
        reader.refresh(log);
        counted.count = 0;
        counted.fromStart = 0;
        reader.refresh(log);
        EXPECT_LE(counted.count, 2);
        EXPECT_LE(counted.fromStart, store::journalHeaderSize) << "the log read whole";
        expectSame(log, mine.read());
    }
}

// A change of as many records as a change writes, with its history entry,
// is read whole wherever it lies in the log, whichever read it falls across.
TEST(ElectJournalFile, TheLargestChangeIsReadWholeWhereverItLies) {
    DataDir dir;
    JournalImage largest;
    largest.sizeBefore = largest.sizeAfter = 20 * store::electRecordSize;
    for (std::uint16_t r = 1; r <= store::maxJournalRecords; ++r)
        largest.records.push_back({r, filled(1), filled(2)});
    largest.history.assign(store::maxJournalHistory, std::byte{0x5A});
    JournalImage small;
    small.sizeBefore = small.sizeAfter = largest.sizeAfter;
    small.records.push_back({1, filled(2), filled(3)});
    const platform::SharedFile data =
        platform::SharedFile::tryOpen(dir.electPath(), platform::OpenMode::createIfMissing);
    const auto writeLog = [&](std::span<const JournalImage> changes) {
        std::vector<std::byte> bytes = store::encodeJournal(sampleSalt, changes);
        bytes.resize(store::maxJournalBytes);
        Bytes raw(bytes.size());
        std::memcpy(raw.data(), bytes.data(), bytes.size());
        writeBytes(dir.file("bl_elects.jnl"), raw);
    };
    store::ElectJournal journal;
    ASSERT_TRUE(journal.open(dir.file("bl_elects.jnl"), data, platform::SysCalls::real()));
    for (std::size_t before = 1; before < 60; ++before) {
        SCOPED_TRACE(std::to_string(before) + " changes before");
        std::vector<JournalImage> changes(before, small);
        writeLog(changes);
        store::JournalLog known = journal.read(); // then refreshed from its last change
        changes.push_back(largest);
        changes.push_back(small);
        writeLog(changes);
        EXPECT_EQ(journal.read().changes.size(), changes.size());
        journal.refresh(known);
        EXPECT_EQ(known.changes.size(), changes.size());
    }
}

struct CountedFlushes : platform::SysCalls {
    int count = 0;
    int fdatasync(int fd) override { return ++count, SysCalls::fdatasync(fd); }
};

TEST(ElectJournalFile, TheLogTakesTheDataFilesModeAndAVoteCostsOneFlush) {
    DataDir dir;
    writeBytes(dir.electPath(), {});
    ASSERT_EQ(::chmod(dir.electPath().c_str(), 0664), 0);
    const mode_t mask = ::umask(022);
    platform::FaultySysCalls sys;
    ElectFile elect;
    elect.openElectFile(dir.electPath(), {&sys});
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(dir.file("bl_elects.jnl").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0664u);

    makeCategories(elect, dir, 1);
    const std::uint16_t n = newIssue(elect, 0);
    CountedFlushes counted;
    ElectFile voter;
    voter.openElectFile(dir.electPath(), {&counted});
    counted.count = 0;
    ASSERT_TRUE(voter.addVoterEntry(n, 1, 7));
    EXPECT_EQ(counted.count, 1);
}

// Votes until the log is full: the change that finds no room flushes the data
// file and starts the log afresh under a new salt, and nothing is lost.
TEST(ElectJournalFile, AFullLogIsRetiredByACheckpointThatFlushesTheDataFileFirst) {
    DataDir dir;
    CountedFlushes counted; // outlives the file that calls it
    ElectFile elect;
    elect.openElectFile(dir.electPath(), {&counted});
    makeCategories(elect, dir, 1);
    const std::uint16_t n = newIssue(elect, 0);
    const auto log = [&] {
        const Bytes raw = readBytes(dir.file("bl_elects.jnl"));
        std::vector<std::byte> bytes(raw.size());
        std::memcpy(bytes.data(), raw.data(), raw.size());
        return store::decodeJournal(bytes);
    };
    const std::uint64_t salt = log().salt;
    // Every vote's change holds at least its record and its history event.
    const std::size_t mostVotes =
        store::maxJournalBytes / (store::changeHeaderSize + store::journalEntrySize + 1) + 1;
    std::uint16_t account = 1;
    while (log().salt == salt) {
        ASSERT_LE(account, mostVotes) << "no checkpoint";
        counted.count = 0;
        ASSERT_TRUE(elect.addVoterEntry(n, 1, account++));
    }
    EXPECT_EQ(counted.count, 4) << "the data file, the history, the log's reset, the change";
    EXPECT_EQ(log().salt, salt + 1);
    EXPECT_EQ(log().changes.size(), 1u);
    const store::CheckResult check =
        store::checkDataFiles(store::readDataFiles(dir.electPath(), dir.catsPath()));
    EXPECT_TRUE(check.sound() && check.notes.empty()) << check.summary();
    EXPECT_EQ(elect.readElectRecord(n).entryCount, account - 1);
}

// A new elect file, its journal and its history each flush the directory
// once (the names survive a power loss). A failed flush of any is reported as
// the store reports a failed write: the file's fails its opening; the
// journal's every change (the new file's first header too), since a journal
// whose name may vanish cannot make a change durable; the history's every
// change it would record.
TEST(ElectJournalFile, NewFilesFlushTheirDirectoryAndAFailedFlushIsReported) {
    {
        DataDir dir;
        struct DirectoryFlushes : platform::SysCalls {
            int count = 0;
            int fsync(int fd) override { return ++count, SysCalls::fsync(fd); }
        } counted;
        ElectFile elect;
        elect.openElectFile(dir.electPath(), {&counted});
        EXPECT_EQ(counted.count, 3);
    }
    {
        DataDir dir;
        platform::FaultySysCalls sys(platform::Fault::error, 3);
        ElectFile elect;
        elect.openElectFile(dir.electPath(), {&sys});
        EXPECT_THROW(makeCategories(elect, dir, 1), store::ElectWriteError);
        EXPECT_EQ(elect.categoryCount(), 0);
    }
    for (const long point : {1, 2}) {
        SCOPED_TRACE(point);
        DataDir dir;
        platform::FaultySysCalls sys(platform::Fault::error, point);
        ElectFile elect;
        try {
            elect.openElectFile(dir.electPath(), {&sys});
            FAIL() << "opened without durable names";
        } catch (const store::ElectFailure& e) {
            EXPECT_EQ(e.error(), EIO);
            EXPECT_EQ(point == 1, dynamic_cast<const store::ElectOpenError*>(&e) != nullptr);
        }
    }
}

} // namespace

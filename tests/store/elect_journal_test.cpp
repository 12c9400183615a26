#include "store/elect_journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "elect_test_support.h"
#include "platform/faulty_sys_calls.h"
#include "store/elect_check.h"

namespace {

using namespace elect_test;
using store::ElectFile;
using store::JournalImage;
using store::JournalState;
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

TEST(ElectJournal, AChangeComesBackWholeAndAnyDamageIsSeen) {
    const std::vector<std::byte> bytes = store::encodeJournal(sampleImage());
    ASSERT_EQ(bytes.size(), store::journalHeaderSize + 2 * store::journalEntrySize);
    const store::JournalContents back = store::decodeJournal(bytes);
    ASSERT_EQ(back.state, JournalState::live);
    EXPECT_EQ(back.image.sizeBefore, 688u);
    EXPECT_EQ(back.image.sizeAfter, 1376u);
    ASSERT_EQ(back.image.records.size(), 2u);
    EXPECT_EQ(back.image.records[1].record, 3);
    EXPECT_EQ(back.image.records[1].after.bytes()[0], std::byte{0x33});

    EXPECT_EQ(store::decodeJournal({}).state, JournalState::empty);
    EXPECT_EQ(store::decodeJournal(std::vector<std::byte>(100)).state, JournalState::empty);

    struct Case {
        const char* what;
        std::function<void(std::vector<std::byte>&)> damage;
    } const cases[] = {
        {"cut short", [](auto& b) { b.resize(b.size() - 1); }},
        {"only a header", [](auto& b) { b.resize(store::journalHeaderSize); }},
        {"a flipped byte in an after image", [](auto& b) { b[b.size() - 1] ^= std::byte{1}; }},
        {"a flipped record number", [](auto& b) { b[40] ^= std::byte{4}; }},
        {"a flipped size", [](auto& b) { b[16] ^= std::byte{1}; }},
        {"a flipped checksum", [](auto& b) { b[32] ^= std::byte{1}; }},
        {"another magic", [](auto& b) { b[0] = std::byte{'X'}; }},
    };
    for (const Case& c : cases) {
        std::vector<std::byte> damaged = bytes;
        c.damage(damaged);
        EXPECT_EQ(store::decodeJournal(damaged).state, JournalState::damaged) << c.what;
    }
    // Well formed but impossible: a record twice, or beyond the size after.
    for (auto change : {+[](JournalImage& i) { i.records[1].record = 1; },
                        +[](JournalImage& i) { i.sizeAfter = 3 * store::electRecordSize; },
                        +[](JournalImage& i) { i.sizeBefore = i.sizeAfter + 1; }}) {
        JournalImage bad = sampleImage();
        change(bad);
        EXPECT_EQ(store::decodeJournal(store::encodeJournal(bad)).state, JournalState::damaged);
    }
}

TEST(ElectJournal, AJournalFitsOnlyTheFileItWasWrittenFor) {
    const JournalImage image = sampleImage();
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
    const Case cases[] = {
        {"before the change", file(0x11, -1, 688), true},
        {"after it", file(0x22, 0x33, 1376), true},
        {"record 1 written, growth not yet", file(0x22, -1, 688), true},
        {"the growth written half", file(0x11, 0x33, 1200), true},
        {"record 1 written in part", torn, true},
        {"record 1 holds something else", file(0x44, -1, 688), false},
        {"the growth holds something else", file(0x11, 0x55, 1376), false},
        {"shorter than before", file(0x11, -1, 600), false},
        {"longer than after", file(0x22, 0x33, 1400), false},
    };
    for (const Case& c : cases) {
        const auto read = [&](std::uint64_t offset, std::span<std::byte> buffer) {
            if (offset >= c.data.size()) return std::size_t{0};
            const std::size_t n = std::min(buffer.size(), c.data.size() - offset);
            std::memcpy(buffer.data(), c.data.data() + offset, n);
            return n;
        };
        EXPECT_EQ(store::journalFitsData(image, c.data.size(), read), c.fits) << c.what;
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
    void writeJournal(const JournalImage& journal) {
        const std::vector<std::byte> bytes = store::encodeJournal(journal);
        Bytes raw(bytes.size());
        std::memcpy(raw.data(), bytes.data(), bytes.size());
        writeBytes(journalPath(), raw);
    }
    std::string journalPath() const { return dir.file("bl_elects.jnl"); }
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

TEST_F(ElectJournalRecovery, TheNextHeaderLockCompletesAChangeCutShortAndClearsTheJournal) {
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
    EXPECT_EQ(readBytes(journalPath()).at(0), 0) << "the journal is still live";
    EXPECT_EQ(next.readElectHeader().value().activeCount, 2);
}

TEST_F(ElectJournalRecovery, AWorkstationReadingTheHeaderSeesTheChangeCompleted) {
    ElectFile reader; // open since before the crash
    reader.openElectFile(dir.electPath());
    writeJournal(image);
    cutAfterHeader();
    const std::optional<store::ElectHeader> header = reader.readElectHeader();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->activeCount, 2);
    EXPECT_EQ(reader.lastRecovery(), Recovery::completed);
    EXPECT_EQ(readBytes(dir.electPath()), after);
}

TEST_F(ElectJournalRecovery, AJournalThatIsNotWholeOrNotThisFilesIsClearedAndNothingWritten) {
    struct Case {
        const char* what;
        std::function<void()> plant;
    } const cases[] = {
        {"cut short",
         [&] {
             std::vector<std::byte> bytes = store::encodeJournal(image);
             Bytes raw(bytes.size() - 300);
             std::memcpy(raw.data(), bytes.data(), raw.size());
             writeBytes(journalPath(), raw);
         }},
        {"another file's",
         [&] {
             JournalImage foreign = image;
             foreign.records[1].before = filled(0x5A);
             foreign.records[1].after = filled(0xA5);
             writeJournal(foreign);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(dir.electPath(), before);
        c.plant();
        ElectFile next;
        next.openElectFile(dir.electPath());
        EXPECT_EQ(next.lastRecovery(), Recovery::ignored);
        EXPECT_EQ(readBytes(dir.electPath()), before);
        EXPECT_EQ(readBytes(journalPath()).at(0), 0);
    }
}

TEST_F(ElectJournalRecovery, AChangeThatCannotGrowTheFileIsUndoneAndTheFileCutBack) {
    writeJournal(image);
    cutAfterHeader();
    // Every write fails from the first on (the disk is full): the first is
    // the growth, and the undo needs no room.
    struct NoRoom : platform::SysCalls {
        ssize_t pwrite(int fd, const void* buf, std::size_t count, off_t offset) override {
            if (offset >= static_cast<off_t>(2 * store::electRecordSize)) return errno = ENOSPC, -1;
            return SysCalls::pwrite(fd, buf, count, offset);
        }
    } sys;
    ElectFile next;
    next.openElectFile(dir.electPath(), {&sys});
    EXPECT_EQ(next.lastRecovery(), Recovery::undone);
    EXPECT_EQ(readBytes(dir.electPath()), before);
    EXPECT_EQ(readBytes(journalPath()).at(0), 0);
}

TEST(ElectJournalFile, TheJournalTakesTheDataFilesModeAndAVoteCostsTwoFlushes) {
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
    struct Flushes : platform::SysCalls {
        int count = 0;
        int fdatasync(int fd) override { return ++count, SysCalls::fdatasync(fd); }
    } counted;
    ElectFile voter;
    voter.openElectFile(dir.electPath(), {&counted});
    counted.count = 0;
    ASSERT_TRUE(voter.addVoterEntry(n, 1, 7));
    EXPECT_EQ(counted.count, 2);
}

// A new elect file and its journal each flush the directory once (the names
// survive a power loss). A failed flush of either is reported as the store
// reports a failed write: the file's fails its opening; the journal's every
// change (the new file's first header too), since a journal whose name may
// vanish cannot make a change durable.
TEST(ElectJournalFile, NewFilesFlushTheirDirectoryAndAFailedFlushIsReported) {
    {
        DataDir dir;
        struct DirectoryFlushes : platform::SysCalls {
            int count = 0;
            int fsync(int fd) override { return ++count, SysCalls::fsync(fd); }
        } counted;
        ElectFile elect;
        elect.openElectFile(dir.electPath(), {&counted});
        EXPECT_EQ(counted.count, 2);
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

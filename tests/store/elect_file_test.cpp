/*
 * Checks the elect file's byte layout, its locks between workstations, and its conduct when the
 * file is damaged or a system call fails. Tests act through an ElectFile and then look at the raw
 * bytes, so a layout change shows even where reading and writing still agree with each other.
 * Another workstation is played by a further ElectFile on the same path in the same process. The
 * damage cases are a table: one function edits the bytes of a fixed file, another performs one
 * operation, and the row names the expected error. Failure tests pass in a SysCalls subclass,
 * declared before the ElectFile so that it outlives it.
 */
#include "store/elect_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "store/elect_check.h"
#include "store/outcome_text.h"
#include "tests/store/elect_file_fixture.h"

namespace {

using namespace elect_test;
using store::ElectFile;

TEST_F(ElectFileTest, NewFileHoldsOneZeroHeader) {
    EXPECT_EQ(bytes(), Bytes(store::electRecordSize, 0));

    // An existing file is opened as it is, not initialised again.
    newIssue(elect, 0);
    const Bytes before = bytes();
    ElectFile other;
    // The count of 1 comes from the header the first handle wrote, so opening must read the file
    // rather than start from zeros.
    const store::ElectCounts counts = other.openElectFile(dir.electPath());
    EXPECT_EQ(counts.activeCount, 1);
    EXPECT_EQ(bytes(), before);
}

TEST(ElectFileOpen, EmptyFileIsInitialisedAndUncreatableFileEndsWith254) {
    DataDir dir;
    // A file of length zero exists but has no header, so opening has to add one, just as for a new
    // file.
    writeBytes(dir.electPath(), {});
    ElectFile elect;
    EXPECT_EQ(elect.openElectFile(dir.electPath()).activeCount, 0);
    EXPECT_EQ(readBytes(dir.electPath()).size(), store::electRecordSize);

    ElectFile nowhere;
    try {
        nowhere.openElectFile(dir.path() + "/missing/bl_elects.dat");
        FAIL() << "opened a file in a missing directory";
    } catch (const store::ElectOpenError& e) {
        EXPECT_STREQ(e.what(), "Unable to create elect file.");
    }
}

TEST_F(ElectFileTest, IssueRecordFieldsLieAtTheirOffsets) {
    store::IssueRecord issue = draftIssue(5, "Is it?", store::kindSelection);
    // The two bytes of each number differ, so swapped bytes or neighbouring fields taken for one
    // another would show in the comparison below.
    issue.author = 0x0102;
    issue.referee = 0x0304;
    issue.flags = store::flagPrivate | store::flagSecret;
    issue.state = 0x02;
    // 365 does not fit in one byte, so the field must be stored as a full 16-bit word.
    issue.outcomeCount = 365;
    issue.votesPerVoter = 3;
    store::setDateHour(issue.startHour, "2024/02/03-04");
    const std::uint16_t n = elect.linkNewIssue(issue).issueNumber;
    ASSERT_EQ(n, 1);

    const Bytes b = bytes();
    struct Field {
        std::size_t offset;
        std::uint16_t value;
    };
    // Offset 18 covers two single-byte fields: flags in the low byte (0xC0) and state in the high
    // byte (0x02) read together as 0x02C0. The damage functions rely on this when they set the
    // state at offset 19.
    for (const Field f :
         {Field{8, 1}, Field{10, 5}, Field{12, 1}, Field{14, 0x0102}, Field{16, 0x0304},
          Field{18, 0x02C0}, Field{20, 365}, Field{22, 1}, Field{30, 3}}) {
        EXPECT_EQ(u16At(b, at(n, f.offset)), f.value) << "offset " << f.offset;
    }
    // The date is 13 characters and its closing NUL makes 14, hence offsets 64 up to 78. The text
    // at 106 is likewise 6 characters and a NUL.
    EXPECT_EQ(std::string(b.begin() + at(n, 64), b.begin() + at(n, 78)),
              std::string("2024/02/03-04") + '\0');
    EXPECT_EQ(std::string(b.begin() + at(n, 106), b.begin() + at(n, 113)),
              std::string("Is it?") + '\0');
}

TEST_F(ElectFileTest, RecordsBeyondThe16BitByteRangeLieAtTheirTrueOffsets) {
    // Record 96 starts at 96 * 344 = 33024, the first start past 32767, the signed 16-bit limit;
    // record 95 still starts at 32680. With the header the file then holds 97 records.
    for (int i = 0; i < 96; ++i)
        newIssue(elect, 0, "Issue " + std::to_string(i + 1));
    const Bytes b = bytes();
    ASSERT_EQ(b.size(), 97u * 344u);
    EXPECT_EQ(u16At(b, 33024 + 12), 96);
    // The first word of an issue is its link back to the issue before it, here 95.
    EXPECT_EQ(u16At(b, 33024 + 0), 95);
    EXPECT_EQ(store::issueText(elect.readElectRecord(96)), "Issue 96");
}

TEST_F(ElectFileTest, TheHeaderLockNestsAndOnlyTheOutermostReleaseUnlocks) {
    ElectFile other;
    openOther(other);
    {
        store::ElectLock outer(elect);
        // In a new file record 0 is the header, so the first number given out is 1.
        EXPECT_EQ(elect.allocateElectRecord(), std::optional<std::uint16_t>{1});
        { store::ElectLock inner(elect); }
        // The inner lock is already gone here, so a release that ignored nesting would let the
        // other handle in. The temporary lock itself ends with this statement.
        EXPECT_FALSE(store::ElectLock{other}.held());
    }
    EXPECT_TRUE(store::ElectLock{other}.held());
}

TEST_F(ElectFileTest, ABusyHeaderAbandonsEveryChangeBeforeWriting) {
    const std::uint16_t n = newIssue(elect, 0);
    ElectFile other;
    openOther(other);
    // Held by the other handle for the rest of the test, so each change below runs out its short
    // wait and returns busy.
    store::ElectLock held(other);
    const Bytes before = bytes();

    const store::Outcome busy = store::Outcome::busy;
    EXPECT_EQ(elect.linkNewIssue(draftIssue(0, "x")).status, busy);
    EXPECT_EQ(elect.addVoterEntry(n, 1, 1).status, busy);
    EXPECT_EQ(elect.settleIssue(n, 1, 1).status, busy);
    EXPECT_EQ(elect.updateIssue(n, {}).status, busy);
    // A lockless read of the header does not wait for a change that is only
    // being logged: the file is written under a lock of its own.
    EXPECT_TRUE(elect.readElectHeader().has_value());
    EXPECT_EQ(store::outcomeText(busy),
              "Another workstation is changing the elect file. Please try again.");
    EXPECT_EQ(bytes(), before);
}

TEST_F(ElectFileTest, TheVisitLockTellsWhetherAnotherWorkstationShowsTheIssue) {
    const std::uint16_t n = newIssue(elect, 0);
    ElectFile other;
    openOther(other);
    store::RecordLock mine = elect.tryVisitLock(n);
    ASSERT_TRUE(mine.held());
    EXPECT_FALSE(mine.inUse());
    // A failed try must tell "in use" apart from simply not held, since the caller learns from it
    // that someone else shows the issue.
    EXPECT_TRUE(other.tryVisitLock(n).inUse());

    // Opening the first extension relinks the issue this workstation holds:
    // that must not drop its hold.
    for (std::uint16_t a = 0; a < 9; ++a)
        elect.addVoterEntry(n, 1, a);
    EXPECT_TRUE(other.tryVisitLock(n).inUse());

    mine.release();
    store::RecordLock theirs = other.tryVisitLock(n);
    EXPECT_TRUE(theirs.held());
    // Record 0 is the header, never an issue, so asking for its visit lock is an error and not a
    // refusal.
    EXPECT_THROW(elect.tryVisitLock(0), store::LinkError);
}

TEST_F(ElectFileTest, VisitMarksAreSharedAndOnlyAHoldAloneKeepsThemOff) {
    const std::uint16_t n = newIssue(elect, 0);
    ElectFile second, third;
    openOther(second);
    openOther(third);
    store::RecordLock mine = elect.markVisit(n);
    store::RecordLock theirs = second.markVisit(n);
    EXPECT_TRUE(mine.held());
    EXPECT_TRUE(theirs.held()) << "many workstations show one issue at once";
    EXPECT_TRUE(third.tryVisitLock(n).inUse()) << "nobody holds it alone meanwhile";

    // A vote that opens the first extension relinks the marked issue.
    for (std::uint16_t a = 0; a < 9; ++a)
        ASSERT_TRUE(second.addVoterEntry(n, 1, a).done());
    // Both marks have to go before the third handle can hold the issue alone; one remaining mark
    // would be enough to refuse it.
    mine.release();
    theirs.release();

    store::RecordLock alone = third.tryVisitLock(n);
    ASSERT_TRUE(alone.held());
    const store::RecordLock refused = elect.markVisit(n);
    EXPECT_FALSE(refused.held());
    EXPECT_TRUE(refused.inUse());
    EXPECT_THROW(elect.markVisit(0), store::LinkError);
}

// A damaged file: every change that would follow a bad link or count stops
// with an error before it writes anything.
struct DamageCase {
    // Also becomes the gtest case name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    void (*damage)(Bytes&); // on the fixture: issue 1 with 80 entries (extensions 2, 3), issue 4
    store::Outcome (*act)(ElectFile&);
    // link and read stand for a thrown LinkError or ElectReadError; full is no exception but the
    // returned Outcome::fileFull.
    enum { link, read, full } error;
};

// An issue holds 8 entries itself. The fixture's 80 needed a second extension, so one extension
// holds fewer than 72, and two cannot reach 200.
void entriesBeyondChain(Bytes& b) {
    setU16At(b, at(1, 24), 200);
}
// Extension 3 leads back to 2, so a walk towards 200 entries would go round 2, 3, 2 without end
// unless it is stopped.
void loopingChain(Bytes& b) {
    setU16At(b, at(1, 24), 200);
    setU16At(b, at(3, 2), 2);
}
void extensionOfAnotherIssue(Bytes& b) {
    setU16At(b, at(1, 6), 4);
}
// With 9 entries one must lie outside the issue, and the link for it names record 0: following it
// would put voter entries into the header.
void chainIntoHeader(Bytes& b) {
    setU16At(b, at(1, 6), 0);
    setU16At(b, at(1, 24), 9);
}
void tailBeyondLastRecord(Bytes& b) {
    setU16At(b, listTailAt(0), 900);
}
// Clears issue 1's forward link while issue 4 still names 1 as the one before it. Settling 4 has
// to notice that the two disagree.
void brokenPrevLink(Bytes& b) {
    setU16At(b, at(1, 2), 0);
}
// Cuts the file exactly where record 4 begins, though the header still counts 4 records.
void shortFile(Bytes& b) {
    b.resize(at(4, 0));
}
// One more than 65535 would wrap a 16-bit record number to 0, the header's own.
void lastRecordAtLimit(Bytes& b) {
    setU16At(b, lastRecordAt, 65535);
}
// Moves issue 4 consistently from the active list to the settled one, so that the count of 11
// against a single settled record is what remains wrong.
void settledCountTooHigh(Bytes& b) {
    setU16At(b, settledHeadAt, 4);
    setU16At(b, settledTailAt, 4);
    setU16At(b, settledCountAt, 11);
    b[at(4, 19)] = store::stateSettled;
    setU16At(b, at(1, 2), 0);
    setU16At(b, listTailAt(0), 1);
}

// Records that name issue 1 in their first field without being its
// extensions: the next issue of its list, and a settled issue that once was.
void nextIssueAsExtension(Bytes& b) {
    // 20 entries leave 12 beyond the issue's own 8, which one extension could hold. The chain's
    // length therefore gives nothing away, and record 4 must be recognised as an issue.
    setU16At(b, at(1, 24), 20);
    setU16At(b, at(1, 6), 4);
}
// Issue 1 no longer names record 4 as its next, so comparing with that link is not enough here;
// the settled state has to tell.
void settledIssueAsExtension(Bytes& b) {
    nextIssueAsExtension(b);
    setU16At(b, at(1, 2), 0);
    b[at(4, 19)] = store::stateSettled;
}
// Records 1 and 4 now name each other both ways, so a check that neighbours point back at one
// another finds nothing amiss.
void twoRecordLoop(Bytes& b) {
    setU16At(b, at(4, 2), 1);
    setU16At(b, at(1, 0), 4);
}

// The fixture enters 0 to 79, so 500 is a new entry and needs a place at the end of the chain.
store::Outcome addEntry(ElectFile& e) {
    return e.addVoterEntry(1, 1, 500).status;
}
store::Outcome link(ElectFile& e) {
    return e.linkNewIssue(draftIssue(0, "Question")).status;
}
store::Outcome settleLast(ElectFile& e) {
    return e.settleIssue(4, 1, 1).status;
}
// Reaching the return means the read did not throw, which fails the expectation in the test.
store::Outcome readLast(ElectFile& e) {
    (void)e.readElectRecord(4);
    return store::Outcome::done;
}
store::Outcome walkEntries(ElectFile& e) {
    return e.forEachVoterEntry(e.readElectRecord(1), [](std::size_t, const store::VoterEntry&) {});
}

class DamageTest : public ElectFileTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamageTest, StopsWithAnErrorAndWritesNothing) {
    const std::uint16_t n = newIssue(elect, 0);
    for (std::uint16_t a = 0; a < 80; ++a)
        elect.addVoterEntry(n, 1, a);
    newIssue(elect, 0);
    Bytes damaged = bytes();
    // The damage functions use fixed record numbers, so the layout must be exactly issue 1,
    // extensions 2 and 3, issue 4.
    ASSERT_EQ(u16At(damaged, lastRecordAt), 4);
    GetParam().damage(damaged);
    writeBytes(dir.electPath(), damaged);

    switch (GetParam().error) {
    case DamageCase::link:
        EXPECT_THROW(GetParam().act(elect), store::LinkError);
        break;
    case DamageCase::read:
        EXPECT_THROW(GetParam().act(elect), store::ElectReadError);
        break;
    case DamageCase::full:
        EXPECT_EQ(GetParam().act(elect), store::Outcome::fileFull);
        EXPECT_EQ(store::outcomeText(store::Outcome::fileFull), "The elect file is full.");
        break;
    }
    // Compared with the damaged bytes, not the original ones: the operation may neither write part
    // of its change nor repair the file.
    EXPECT_EQ(bytes(), damaged);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamageTest,
    ::testing::Values(
        DamageCase{"EntryCountBeyondChain", entriesBeyondChain, addEntry, DamageCase::link},
        DamageCase{"LoopingChain", loopingChain, addEntry, DamageCase::link},
        DamageCase{"LoopingChainWalk", loopingChain, walkEntries, DamageCase::link},
        DamageCase{"ExtensionOfAnotherIssue", extensionOfAnotherIssue, addEntry, DamageCase::link},
        DamageCase{"ChainIntoHeader", chainIntoHeader, addEntry, DamageCase::link},
        DamageCase{"TailBeyondLastRecord", tailBeyondLastRecord, link, DamageCase::link},
        DamageCase{"BrokenPrevLink", brokenPrevLink, settleLast, DamageCase::link},
        DamageCase{"NextIssueAsExtension", nextIssueAsExtension, addEntry, DamageCase::link},
        DamageCase{"SettledIssueAsExtension", settledIssueAsExtension, addEntry, DamageCase::link},
        DamageCase{"TwoRecordLoop", twoRecordLoop, settleLast, DamageCase::link},
        DamageCase{"ShortFileRead", shortFile, readLast, DamageCase::read},
        DamageCase{"ShortFileSettle", shortFile, settleLast, DamageCase::read},
        DamageCase{"NoRecordNumberLeft", lastRecordAtLimit, link, DamageCase::full},
        DamageCase{"SettledCountTooHigh", settledCountTooHigh, link, DamageCase::link}),
    [](const auto& param) { return std::string(param.param.name); });

// System calls that fail on demand.
class FailingSysCalls : public platform::SysCalls {
  public:
    // Each holds the errno to fail with; 0 lets the call through.
    int failWrite = 0, failRead = 0;
    ssize_t pwrite(int fd, const void* buf, std::size_t count, off_t offset) override {
        // The comma sets errno first and then returns -1, as the real call reports a failure.
        if (failWrite != 0) return errno = failWrite, -1;
        return SysCalls::pwrite(fd, buf, count, offset);
    }
    ssize_t pread(int fd, void* buf, std::size_t count, off_t offset) override {
        if (failRead != 0) return errno = failRead, -1;
        return SysCalls::pread(fd, buf, count, offset);
    }
};

TEST(ElectFileFailures, IoErrorsBecomeTheFailureBoxesWithExitCodeThree) {
    DataDir dir;
    FailingSysCalls sys;
    ElectFile elect;
    elect.openElectFile(dir.electPath(), {&sys});

    // Set only after opening, which itself has to write the first header.
    sys.failWrite = ENOSPC;
    try {
        newIssue(elect, 0);
        FAIL() << "the write failure was not reported";
    } catch (const store::ElectWriteError& e) {
        EXPECT_STREQ(e.what(), "Unable to write elect file.");
        EXPECT_EQ(e.error(), ENOSPC);
    }
    sys.failWrite = 0;
    sys.failRead = EIO;
    try {
        (void)elect.readElectHeader();
        FAIL() << "the read failure was not reported";
    } catch (const store::ElectReadError& e) {
        EXPECT_STREQ(e.what(), "Unable to read elect file.");
    }
    // The header lock was released on the way out.
    ElectFile other;
    sys.failRead = 0;
    other.openElectFile(dir.electPath(), shortWaitOptions());
    EXPECT_NO_THROW(store::ElectLock{other});
}

// A lock manager that has run out of locks (ENOLCK) for every record but the
// header, which is already held.
class NoNeighbourLocks : public platform::SysCalls {
  public:
    bool refuse = false;
    int fcntlLock(int fd, int command, struct flock* lock) override {
        const auto start = static_cast<std::uint64_t>(lock->l_start);
        const std::uint64_t records = store::electRecordOffset(store::maxElectRecord + 1);
        // The strict comparison leaves out the header's lock, which starts at the base itself.
        // Unlocking passes too, so locks already held can still be released.
        if (refuse && lock->l_type != F_UNLCK && start > platform::lockOffsetBase &&
            start < platform::lockOffsetBase + records)
            return errno = ENOLCK, -1;
        return SysCalls::fcntlLock(fd, command, lock);
    }
};

// The header lock serialises every write; a neighbour's lock is only asked
// for. Once a change has begun to write, a neighbour's refused lock call must
// not leave it half done (a list cut after a settled issue).
TEST(ElectFileFailures, ANeighbourLockCallFailingMidwayLeavesNoHalfChange) {
    DataDir dir;
    NoNeighbourLocks sys;
    ElectFile elect;
    elect.openElectFile(dir.electPath(), {&sys});
    makeCategories(elect, dir, 1);
    for (int i = 0; i < 3; ++i)
        newIssue(elect, 0);
    // Eight entries fill the issue's own space, so the ninth, added once locks are refused, has to
    // open an extension.
    for (std::uint16_t a = 0; a < 8; ++a)
        elect.addVoterEntry(1, 1, a);

    // From here each change touches a neighbour: the new issue 4 is linked behind 3, the ninth
    // entry gives issue 1 an extension, and settling 2 joins 1 to 3. That leaves 1, 3, 4 active
    // and one extension.
    sys.refuse = true;
    EXPECT_NO_THROW(newIssue(elect, 0));
    EXPECT_NO_THROW(elect.addVoterEntry(1, 1, 8));
    EXPECT_NO_THROW(elect.settleIssue(2, store::verdictAyes, 1));
    const store::CheckResult check =
        store::checkDataFiles(store::readDataFiles(dir.electPath(), dir.catsPath()));
    EXPECT_TRUE(check.sound()) << (check.faults.empty() ? "" : check.faults[0]);
    EXPECT_EQ(check.activeIssues, (std::vector<std::uint16_t>{1, 3, 4}));
    EXPECT_EQ(check.extensions, 1u);
}

} // namespace

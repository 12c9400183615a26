/*
 * Tests how a 28-byte setup record is loaded, saved, updated and claimed on disk, where it lies
 * scrambled, with a history file beside it that records changes of its fields. The tests bring the
 * file into a known state, run an operation and compare whole records or files byte for byte.
 * Failures come from system-call objects passed in FileOptions, from locks held through a second
 * open of a file, or from a directory standing where a file belongs. A change reaches the history
 * before it reaches the setup file, and several tests rest on that order.
 */
#include "store/setup_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <span>
#include <utility>

#include "platform/faulty_sys_calls.h"
#include "platform/range_lock.h"
#include "platform/shared_file.h"
#include "store/history_check.h"
#include "store/history_file.h"
#include "store/scramble.h"
#include "tests/store/account_test_support.h"

namespace {

using store::Outcome;
using store::SetupRecord;
using store_test::Bytes;

// Copies the record's own memory, so a comparison of two results covers the 24 reserved bytes as
// well as the two fields.
Bytes plainBytes(const SetupRecord& record) {
    const auto b = platform::bytesOf(record);
    return Bytes(reinterpret_cast<const std::uint8_t*>(b.data()),
                 reinterpret_cast<const std::uint8_t*>(b.data()) + b.size());
}

// The record comes by value, so the scrambling in place works on a copy and the caller's record
// stays plain. The result is what the file must hold for that record.
Bytes scrambledBytes(SetupRecord record) {
    store::scrambleRecord(platform::bytesOf(record));
    return plainBytes(record);
}

Bytes unscrambledFile(const std::string& path) {
    Bytes b = store_test::readBytes(path);
    store::unscrambleRecord(std::as_writable_bytes(std::span(b)));
    return b;
}

// Every byte group differs from the defaults: the reserved bytes run from 0xA0 to 0xB7, so one
// lost or moved shows up, and the privileges 0x1234 hold one of the two manager bits (0x10 of
// 0x18), so a claim has something to clear.
SetupRecord sample() {
    SetupRecord r;
    for (std::uint8_t i = 0; i < 24; ++i)
        r.reserved[i] = static_cast<std::uint8_t>(0xA0 + i);
    r.newAccountPrivileges = 0x1234;
    r.disallowNewAccounts = 1;
    return r;
}

class SetupFile : public ::testing::Test {
  protected:
    store_test::AccountFilesDir dir;
    // Initialised from dir, so it must stay declared after it.
    std::string path = dir.file("bl_setup.dat");
};

TEST_F(SetupFile, FirstLoadCreatesTheDefaults) {
    const SetupRecord loaded = store::loadSetup(path, false);
    EXPECT_EQ(loaded.newAccountPrivileges, 0xFFFF);
    EXPECT_EQ(loaded.disallowNewAccounts, 0);

    // 24 reserved zero bytes, then two bytes of privileges 0xFFFF, then two of disallowNewAccounts
    // 0.
    Bytes expected(24, 0);
    expected.insert(expected.end(), {0xFF, 0xFF, 0x00, 0x00});
    EXPECT_EQ(unscrambledFile(path), expected);
    EXPECT_EQ(store_test::readBytes(path), scrambledBytes(SetupRecord::defaults()));
}

// The new file's directory is flushed (the first point); when that fails the
// file is not trusted with the defaults, which hold in memory.
TEST_F(SetupFile, AFirstLoadWhoseDirectoryFlushFailsGivesTheDefaultsAndWritesNothing) {
    platform::FaultySysCalls sys(platform::Fault::error, 1);
    const SetupRecord loaded = store::loadSetup(path, false, store::FileOptions{.sys = &sys});
    EXPECT_EQ(loaded.newAccountPrivileges, 0xFFFF);
    // Nothing stored is no dead end: a later load treats a file of 0 bytes as made afresh and
    // writes it whole, as the short-file test below shows.
    EXPECT_EQ(store_test::readBytes(path), Bytes{});
}

TEST_F(SetupFile, ExistingFileIsReadAndLeftAsItWas) {
    store_test::writeBytes(path, scrambledBytes(sample()));
    EXPECT_EQ(plainBytes(store::loadSetup(path, false)), plainBytes(sample()));
    EXPECT_EQ(store_test::readBytes(path), scrambledBytes(sample()));
}

// Another workstation writes its record between this one's creation of the
// file and its lock: the creation fills an empty file only, so that record
// stays, and the load reads it.
class WritesAfterCreation : public platform::SysCalls {
  public:
    // Run once, right after the first open that creates the file. It is empty afterwards, which
    // tells a test that the creation took place.
    std::function<void()> meanwhile;
    int open(const char* file, int flags, mode_t mode) override {
        const int fd = platform::SysCalls::open(file, flags, mode);
        // O_EXCL with a valid descriptor marks a creation, as against an open of a file already
        // there. The exchange empties the member before the call, so a second creation would not
        // run it again.
        if (fd >= 0 && (flags & O_EXCL) != 0 && meanwhile) std::exchange(meanwhile, nullptr)();
        return fd;
    }
};

TEST_F(SetupFile, CreatingTheFileNeverReplacesARecordWrittenMeanwhile) {
    WritesAfterCreation sys;
    // This save goes through the default system calls, not through sys, so it does not come back
    // into the override.
    sys.meanwhile = [&] { ASSERT_EQ(store::saveSetup(path, sample()), Outcome::done); };
    EXPECT_EQ(plainBytes(store::loadSetup(path, false, {.sys = &sys})), plainBytes(sample()));
    EXPECT_EQ(sys.meanwhile, nullptr) << "the file was created by this load";
    EXPECT_EQ(store_test::readBytes(path), scrambledBytes(sample()));
}

// A file made afresh, missing or shorter than its record (a kill while it
// was first written), holds every privilege only while no account exists;
// a short one is rewritten whole, whatever its first bytes held.
TEST_F(SetupFile, AFileMadeAfreshGivesManagersOnlyToTheFirstAccount) {
    for (bool accountsExist : {false, true}) {
        SetupRecord fresh = SetupRecord::defaults();
        // 0xFFFF without the manager bits 0x18 is 0xFFE7.
        if (accountsExist) fresh.newAccountPrivileges = 0xFFE7;
        // The full record has 28 bytes, so 27 is the longest file that still counts as short, and
        // 26 ends just before disallowNewAccounts.
        for (int kept : {-1, 0, 1, 10, 26, 27}) { // -1: no file
            SCOPED_TRACE(testing::Message() << accountsExist << ", " << kept << " bytes");
            std::filesystem::remove(path);
            if (kept >= 0) {
                // The cut file comes from the defaults even when accounts exist, so a load that
                // kept its first bytes instead of rewriting them would not match the 0xFFE7
                // record.
                Bytes stored = scrambledBytes(SetupRecord::defaults());
                stored.resize(static_cast<std::size_t>(kept));
                store_test::writeBytes(path, stored);
            }
            EXPECT_EQ(plainBytes(store::loadSetup(path, accountsExist)), plainBytes(fresh));
            EXPECT_EQ(store_test::readBytes(path), scrambledBytes(fresh));
        }
        std::filesystem::remove(path);
        // On a missing file the claim makes the record and takes from it in one step: the first
        // account gets 0xFFFF and leaves 0xFFE7 behind, while with accounts present both the
        // answer and the file are 0xFFE7.
        const store::PrivilegeClaim claim = store::claimNewAccountPrivileges(path, accountsExist);
        EXPECT_EQ(claim.privileges, fresh.newAccountPrivileges);
        EXPECT_EQ(store::loadSetup(path, true).newAccountPrivileges, 0xFFE7);
    }
}

TEST_F(SetupFile, UnreadableFileIsNotOverwritten) {
    std::filesystem::create_directory(path); // opens, but is no data file
    // A load still has to answer and falls back on the defaults in memory, whereas a save or a
    // claim throws. A claim that answered here would give out manager bits it could not clear, and
    // the next claim would get them again.
    const SetupRecord loaded = store::loadSetup(path, false);
    EXPECT_EQ(plainBytes(loaded), plainBytes(SetupRecord::defaults()));
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_THROW(store::saveSetup(path, sample()), store::SetupWriteError);
    EXPECT_THROW(store::claimNewAccountPrivileges(path, false), store::SetupWriteError);
}

// The file opens as usual but no byte of it can be read, which sets a failed read apart from a
// short file.
struct FailingReads : platform::SysCalls {
    ssize_t pread(int, void*, std::size_t, off_t) override {
        errno = EIO;
        return -1;
    }
};

TEST_F(SetupFile, ReadErrorGivesTheDefaultsAndLeavesTheFile) {
    store_test::writeBytes(path, scrambledBytes(sample()));
    FailingReads failing;
    // A read error taken for a short file would get the defaults written over a good record. The
    // bare pointer in braces fills sys, the first member of FileOptions.
    EXPECT_EQ(plainBytes(store::loadSetup(path, false, {&failing})),
              plainBytes(SetupRecord::defaults()));
    EXPECT_EQ(store_test::readBytes(path), scrambledBytes(sample()));
}

TEST_F(SetupFile, MissingDirectoryGivesTheDefaults) {
    // The load does not create the directory on the way to the file.
    const std::string nowhere = dir.file("missing/bl_setup.dat");
    EXPECT_EQ(plainBytes(store::loadSetup(nowhere, false)), plainBytes(SetupRecord::defaults()));
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

TEST_F(SetupFile, SaveThenLoadRoundTrips) {
    store::loadSetup(path, false);
    ASSERT_EQ(store::saveSetup(path, sample()), Outcome::done);
    EXPECT_EQ(store_test::readBytes(path), scrambledBytes(sample()));
    EXPECT_EQ(plainBytes(store::loadSetup(path, false)), plainBytes(sample()));
}

TEST_F(SetupFile, SaveCreatesAMissingFile) {
    ASSERT_EQ(store::saveSetup(path, sample()), Outcome::done);
    EXPECT_EQ(store_test::readBytes(path), scrambledBytes(sample()));
}

TEST_F(SetupFile, SaveReportsAHeldLockAndWritesNothing) {
    // Creates the file, which the open with OpenMode::existing below needs.
    store::loadSetup(path, false);
    const Bytes before = store_test::readBytes(path);
    platform::SharedFile other = platform::SharedFile::open(path, platform::OpenMode::existing);
    // Covers the whole record, bytes 0 to 27. The lock belongs to another open of the file in this
    // same process and still stands in the way of the save.
    platform::RangeLock held = platform::RangeLock::attempt(other, 0, 28);
    ASSERT_TRUE(held.held());

    EXPECT_EQ(store::saveSetup(path, sample(), {.lockWait = platform::WaitPolicy::noWait()}),
              Outcome::busy);
    const store::PrivilegeClaim claim =
        store::claimNewAccountPrivileges(path, false, {.lockWait = platform::WaitPolicy::noWait()});
    EXPECT_EQ(claim.status, Outcome::busy);
    // A busy claim still carries the word 0xFFFF although the file keeps its manager bits, so the
    // word alone does not tell whether the claim was saved; status does.
    EXPECT_EQ(claim.privileges, 0xFFFF);
    EXPECT_EQ(store_test::readBytes(path), before);
}

TEST_F(SetupFile, UpdateChangesWhatTheFileHoldsNow) {
    ASSERT_EQ(store::saveSetup(path, sample()), Outcome::done);
    SetupRecord written;
    // The callback gets the record as the file holds it at that moment, so the reserved bytes and
    // the privileges of the sample survive a change of the other field. The written argument
    // receives the record as saved and may be null.
    ASSERT_EQ(store::updateSetup(
                  path, 0, [](SetupRecord& r) { r.disallowNewAccounts = 0; }, &written),
              Outcome::done);
    SetupRecord expected = sample();
    expected.disallowNewAccounts = 0;
    EXPECT_EQ(store_test::readBytes(path), scrambledBytes(expected));
    EXPECT_EQ(plainBytes(written), plainBytes(expected));

    platform::SharedFile other = platform::SharedFile::open(path, platform::OpenMode::existing);
    // Even a shared lock, which other readers could hold at the same time, keeps an update out.
    platform::RangeLock held =
        platform::RangeLock::attempt(other, 0, 28, platform::LockKind::shared);
    ASSERT_TRUE(held.held());
    EXPECT_EQ(store::updateSetup(path, 0, [](SetupRecord& r) { r.disallowNewAccounts = 1; },
                                 nullptr, {.lockWait = platform::WaitPolicy::noWait()}),
              Outcome::busy);
    EXPECT_EQ(store_test::readBytes(path), scrambledBytes(expected));
}

// The history beside the setup file, read whole.
store::HistoryRead historyBeside(const std::string& setupPath) {
    // A setup without recorded changes gives no bytes here, and the chain read from them has no
    // entries and no break.
    const Bytes raw = store_test::readBytes(store::historyPathBeside(setupPath));
    return store::readHistoryChain(std::as_bytes(std::span(raw)));
}

// The update compares the record before and after the callback, field by field. Privileges are
// recorded as four hexadecimal digits (0 becomes \"0000\"), disallowNewAccounts as a plain number.
// A callback that sets the value already there, or touches reserved bytes alone, leaves no entry.
TEST_F(SetupFile, UpdateRecordsEachFieldThatChangedAndNothingElse) {
    using F = store::HistoryField;
    struct Case {
        const char* name;
        std::function<void(SetupRecord&)> change;
        std::vector<store::FieldChange> recorded; // none: no record at all
    };
    const Case cases[] = {
        {"privileges",
         [](SetupRecord& r) { r.newAccountPrivileges = 0x00FF; },
         {{F::newAccountPrivileges, "1234", "00FF"}}},
        {"disallow",
         [](SetupRecord& r) { r.disallowNewAccounts = 0; },
         {{F::disallowNewAccounts, "1", "0"}}},
        {"both",
         [](SetupRecord& r) {
             r.newAccountPrivileges = 0;
             r.disallowNewAccounts = 7;
         },
         {{F::newAccountPrivileges, "1234", "0000"}, {F::disallowNewAccounts, "1", "7"}}},
        {"the same values", [](SetupRecord& r) { r.disallowNewAccounts = 1; }, {}},
        {"the reserved bytes only", [](SetupRecord& r) { r.reserved[0] = 0; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The save itself adds no entry, so after this removal the history holds what the update
        // alone writes.
        std::filesystem::remove(store::historyPathBeside(path));
        ASSERT_EQ(store::saveSetup(path, sample()), Outcome::done);
        ASSERT_EQ(store::updateSetup(path, 3, c.change), Outcome::done);
        const store::HistoryRead read = historyBeside(path);
        ASSERT_FALSE(read.brokenAt);
        if (c.recorded.empty()) {
            EXPECT_TRUE(read.entries.empty());
            continue;
        }
        // The first append to a new history puts a start entry ahead of the change. Its hadData is
        // true here because the setup file existed already.
        ASSERT_EQ(read.entries.size(), 2u);
        EXPECT_TRUE(store::decodeStart(read.entries[0].event.body).value().hadData);
        const store::HistoryEvent& event = read.entries[1].event;
        EXPECT_EQ(event.kind, store::HistoryKind::setupChanged);
        // The 3 passed to updateSetup as the account making the change.
        EXPECT_EQ(event.account, 3);
        const store::SubjectChanges body = store::decodeSubjectChanges(event.body).value();
        EXPECT_EQ(body.subject, 0);
        EXPECT_EQ(body.changes, c.recorded);
    }
}

TEST_F(SetupFile, AnUpdateOrClaimWhoseHistoryCannotBeAppendedChangesNothing) {
    ASSERT_EQ(store::saveSetup(path, sample()), Outcome::done);
    // Makes the history file that the cases below lock and replace. It also sets
    // disallowNewAccounts to 0, so that the later update to 1 is a real change and the claim is
    // not refused before it gets to the history.
    ASSERT_EQ(store::updateSetup(path, 0, [](SetupRecord& r) { r.disallowNewAccounts = 0; }),
              Outcome::done);
    const Bytes setup = store_test::readBytes(path);
    const std::string historyPath = store::historyPathBeside(path);
    const Bytes history = store_test::readBytes(historyPath);
    const store::FileOptions noWait{.lockWait = platform::WaitPolicy::noWait()};
    // Both operations would change a field: the first sets 0 to 1, the second takes bit 0x10 from
    // 0x1234. Without a change no history would be needed and nothing would throw.
    const std::function<void()> changes[] = {
        [&] {
            store::updateSetup(
                path, 0, [](SetupRecord& r) { r.disallowNewAccounts = 1; }, nullptr, noWait);
        },
        [&] { store::claimNewAccountPrivileges(path, true, noWait); },
    };
    {
        SCOPED_TRACE("another workstation appends to the history through the whole wait");
        platform::SharedFile other =
            platform::SharedFile::open(historyPath, platform::OpenMode::existing);
        // One locked byte at the start of the history is enough to hold off an append. A busy
        // history makes the operation throw, unlike a busy setup file, which is reported as
        // Outcome::busy. The block ends the lock before the next case removes the file.
        platform::RangeLock held = platform::RangeLock::attempt(other, 0, 1);
        ASSERT_TRUE(held.held());
        for (const auto& change : changes)
            EXPECT_THROW(change(), store::SetupWriteError);
        EXPECT_EQ(store_test::readBytes(path), setup);
        EXPECT_EQ(store_test::readBytes(historyPath), history);
    }
    {
        SCOPED_TRACE("a directory stands where the history belongs");
        std::filesystem::remove(historyPath);
        std::filesystem::create_directory(historyPath);
        for (const auto& change : changes)
            EXPECT_THROW(change(), store::SetupWriteError);
        // The setup bytes are the same because the history has to take the entry before the setup
        // file is written.
        EXPECT_EQ(store_test::readBytes(path), setup);
    }
}

// A setup change cut short at each of its writes and flushes (the process
// killed before it, the call failing, the disk dead from there on): never a
// change without its record; a record without its change (a write the
// disk did not take) only as blcheck's check tells it; the change there
// whenever it was reported done; and a later change putting all right.
TEST_F(SetupFile, EveryPointOfAChangeCutShortLeavesNoChangeWithoutItsRecord) {
    using Change = std::function<void(platform::SysCalls&)>;
    // The manager's change turns 0x1234 into 0x00FF. The claim turns it into 0x1224, since of the
    // manager bits 0x18 the sample holds only 0x10.
    const struct {
        const char* name;
        Change change;
        const char* told; // the check's fault for a record without its change
    } operations[] = {
        {"a manager's change",
         [&](platform::SysCalls& sys) {
             store::updateSetup(path, 0, [](SetupRecord& r) { r.newAccountPrivileges = 0x00FF; },
                                nullptr, {&sys});
         },
         "bl_history.dat: the setup's new account privileges is 1234, its last recorded change "
         "00FF"},
        {"a new account's claim",
         [&](platform::SysCalls& sys) { store::claimNewAccountPrivileges(path, true, {&sys}); },
         "bl_history.dat: the setup's new account privileges is 1234, its last recorded change "
         "1224"},
    };
    const std::string historyPath = store::historyPathBeside(path);
    // Counts the setup changes and leaves out the start entry, so a history cut off after its
    // start counts as 0.
    const auto setupChanges = [&] {
        std::size_t n = 0;
        for (const store::HistoryEntry& entry : historyBeside(path).entries)
            n += entry.event.kind == store::HistoryKind::setupChanged;
        return n;
    };
    // Hands the check the history and the setup as they are on disk and nothing for the three
    // arguments between, so the answer is about these two files.
    const auto faultsOfCheck = [&] {
        return store::checkHistory(historyBeside(path), {}, {}, {}, store::readSetupSnapshot(path))
            .faults;
    };
    for (const auto& op : operations) {
        // Each run starts from the same setup and no history. That keeps the numbering of the
        // points equal from run to run and makes one recorded change mean this run's change.
        const auto fresh = [&] {
            std::filesystem::remove(historyPath);
            // The sample disallows new accounts, and a claim refused for that would change
            // nothing.
            SetupRecord start = sample();
            start.disallowNewAccounts = 0; // the claim's turn
            ASSERT_EQ(store::saveSetup(path, start), Outcome::done);
        };
        fresh();
        const Bytes before = store_test::readBytes(path);
        // A run without a fault gives the number of points and the bytes of the finished change.
        // The assertions after it matter: with equal bytes or no points, the loops below would
        // prove nothing.
        platform::FaultySysCalls counting;
        op.change(counting);
        const Bytes after = store_test::readBytes(path);
        ASSERT_NE(after, before);
        ASSERT_GT(counting.points(), 0);
        for (const platform::Fault fault :
             {platform::Fault::kill, platform::Fault::error, platform::Fault::dead}) {
            for (long k = 1; k <= counting.points(); ++k) {
                SCOPED_TRACE(std::string(op.name) + ", " + platform::faultName(fault) +
                             " at point " + std::to_string(k));
                fresh();
                bool done = false;
                if (fault == platform::Fault::kill) {
                    // The kill ends the process that meets it, so it runs in a child and the
                    // parent inspects what was left on disk.
                    const pid_t child = fork();
                    if (child == 0) {
                        platform::FaultySysCalls sys(fault, k);
                        op.change(sys);
                        // Reached only if the fault never struck; the status then shows a normal
                        // exit and the parent reports it. _exit skips the exit handlers and static
                        // destructors the child inherited from the test process.
                        _exit(0);
                    }
                    int status = 0;
                    waitpid(child, &status, 0);
                    EXPECT_TRUE(WIFSIGNALED(status)) << "the fault never struck";
                } else {
                    platform::FaultySysCalls sys(fault, k);
                    try {
                        op.change(sys);
                        // Set only when the operation returns. A fault need not make it throw, but
                        // after a return the change must be in the file.
                        done = true;
                    } catch (const store::SetupWriteError&) {
                    }
                }
                const Bytes now = store_test::readBytes(path);
                // A mixture of old and new bytes would fail here, so from this line on the file
                // counts as either unchanged or changed.
                EXPECT_TRUE(now == before || now == after) << "neither before nor after";
                const bool changed = now == after;
                const bool recorded = setupChanges() == 1;
                EXPECT_FALSE(changed && !recorded) << "a change without its record";
                EXPECT_TRUE(!done || changed) << "reported done but missing";
                const std::vector<std::string> faults = faultsOfCheck();
                if (recorded && !changed)
                    EXPECT_EQ(faults, std::vector<std::string>{op.told});
                else
                    EXPECT_EQ(faults, std::vector<std::string>{});

                // disallowNewAccounts is 0 already, so this update alters no field. It must
                // succeed whatever the fault left behind, and the history must then read without a
                // break.
                ASSERT_EQ(
                    store::updateSetup(path, 0, [](SetupRecord& r) { r.disallowNewAccounts = 0; }),
                    Outcome::done);
                EXPECT_FALSE(historyBeside(path).brokenAt);
                // A record left without its change is exempt, since this update does not touch the
                // privileges that the entry speaks of.
                if (!recorded || changed) {
                    EXPECT_EQ(faultsOfCheck(), std::vector<std::string>{});
                }
            }
        }
    }
}

TEST_F(SetupFile, ClaimGivesTheWordAndClearsTheManagerBits) {
    const store::PrivilegeClaim first = store::claimNewAccountPrivileges(path, false);
    EXPECT_EQ(first.status, Outcome::done);
    EXPECT_EQ(first.privileges, 0xFFFF);
    const store::HistoryRead read = historyBeside(path);
    ASSERT_EQ(read.entries.size(), 2u) << "the bits cleared are a change of the setup";
    // No setup file existed before the claim, so the start entry says there was no data, in
    // contrast to an update of a saved file.
    EXPECT_FALSE(store::decodeStart(read.entries[0].event.body).value().hadData);
    // The entry names no account: the claim is made for one still to be created.
    EXPECT_EQ(read.entries[1].event.account, store::historyNoAccount);
    EXPECT_EQ(store::decodeSubjectChanges(read.entries[1].event.body).value().changes,
              (std::vector<store::FieldChange>{
                  {store::HistoryField::newAccountPrivileges, "FFFF", "FFE7"}}));
    // Passing false, as if no account existed, does not bring the bits back, because the word
    // comes from the file once it is whole. The second claim therefore gets 0xFFE7 too.
    EXPECT_EQ(store::loadSetup(path, false).newAccountPrivileges, 0xFFE7);
    EXPECT_EQ(store::claimNewAccountPrivileges(path, false).privileges, 0xFFE7);
}

TEST_F(SetupFile, ClaimRefusesWhenTheFileDisallowsNewAccounts) {
    SetupRecord disallowing = sample();
    disallowing.disallowNewAccounts = 1;
    ASSERT_EQ(store::saveSetup(path, disallowing), Outcome::done);
    const Bytes before = store_test::readBytes(path);
    EXPECT_TRUE(store::claimNewAccountPrivileges(path, false).disallowed);
    // A refused claim leaves the manager bits in the file for a later one.
    EXPECT_EQ(store_test::readBytes(path), before);
}

// Workstations starting on an empty directory at one moment: the file is
// created once, holds the defaults, and every one of them reads them.
TEST_F(SetupFile, SimultaneousFirstLoadsCreateOneFileWithTheDefaults) {
    // Each worker returns its word as decimal text; 65535 is 0xFFFF.
    const auto answers = store_test::runTogether(
        6, [&](int) { return std::to_string(store::loadSetup(path, false).newAccountPrivileges); });
    for (const auto& a : answers)
        EXPECT_EQ(a, "65535");
    EXPECT_EQ(store_test::readBytes(path), scrambledBytes(SetupRecord::defaults()));
}

// Accounts created at one moment: only one of them receives the manager bits.
TEST_F(SetupFile, SimultaneousClaimsGiveTheManagerBitsOnce) {
    store::loadSetup(path, false);
    const auto answers = store_test::runTogether(12, [&](int) {
        // Twelve claims queue for one lock, so each may wait up to 30 seconds. One that still ends
        // busy throws, as its word would otherwise be counted as given.
        const store::PrivilegeClaim claim = store::claimNewAccountPrivileges(
            path, false, {.lockWait = platform::WaitPolicy{std::chrono::milliseconds{30000}}});
        if (claim.status != Outcome::done) throw std::runtime_error("not saved");
        return std::to_string(claim.privileges);
    });
    // Which worker comes first is open, so the answers are counted, not compared in order: one
    // 65535 (0xFFFF) and eleven 65511 (0xFFE7).
    std::multiset<std::string> got(answers.begin(), answers.end());
    EXPECT_EQ(got.count("65535"), 1u);
    EXPECT_EQ(got.count("65511"), 11u);
}

} // namespace

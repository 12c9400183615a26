/*
 * Keeps the accounts of a group in one file: a two-byte count followed by scrambled records of 50
 * bytes. The tests compare what NamesFile writes with files built by hand, then open files whose
 * count and size disagree, and last let several handles and processes work on one file. Appends
 * are guarded by a lock on the count and updates by one on the record, or on both for an exclusive
 * update. A record is written before the count that covers it, so a failure between the two leaves
 * the old accounts as they were.
 */
#include "store/names_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>

#include "platform/faulty_sys_calls.h"
#include "platform/file_error.h"
#include "platform/range_lock.h"
#include "platform/shared_file.h"
#include "store/scramble.h"
#include "tests/store/account_test_support.h"

namespace {

using store::AccountRecord;
using store::NamesFile;
using store::Outcome;
using store_test::Bytes;

// Long enough for the processes that run together to wait for each other's locks; a busy answer
// there would fail the test.
const platform::WaitPolicy patient{std::chrono::milliseconds{30000}};

AccountRecord account(const std::string& name, std::uint16_t privileges = 0) {
    AccountRecord r;
    r.setName(name);
    r.privileges = privileges;
    return r;
}

// The record's 50 bytes as they lie in memory, for comparing whole records, including bytes that
// no field test looks at.
Bytes plainBytes(const AccountRecord& r) {
    const auto b = platform::bytesOf(r);
    return Bytes(reinterpret_cast<const std::uint8_t*>(b.data()),
                 reinterpret_cast<const std::uint8_t*>(b.data()) + b.size());
}

// The record is taken by value, so scrambling it leaves the caller's record plain.
Bytes scrambledBytes(AccountRecord r) {
    store::scrambleRecord(platform::bytesOf(r));
    return plainBytes(r);
}

// The low byte comes first: 3 gives 03 00. A negative count goes through its unsigned form, so -1
// gives FF FF.
Bytes countBytes(std::int16_t count) {
    const auto u = static_cast<std::uint16_t>(count);
    return {static_cast<std::uint8_t>(u & 0xFF), static_cast<std::uint8_t>(u >> 8)};
}

// A names file as another program would have written it.
Bytes namesFile(std::int16_t count, const std::vector<AccountRecord>& records) {
    // The count is written as given and not checked against the records, which lets tests build
    // files where the two disagree.
    Bytes b = countBytes(count);
    for (const auto& r : records) {
        const Bytes s = scrambledBytes(r);
        b.insert(b.end(), s.begin(), s.end());
    }
    return b;
}

std::vector<std::string> names(const std::vector<AccountRecord>& records) {
    std::vector<std::string> out;
    for (const auto& r : records)
        out.push_back(r.nameText());
    return out;
}

class NamesFileTest : public ::testing::Test {
  protected:
    store_test::AccountFilesDir dir;
    std::string path = dir.file("bl_names.dat");

    // Each call gives a handle of its own on the same file, so two of them act as two
    // workstations.
    NamesFile opened(platform::WaitPolicy policy = {}) {
        NamesFile f;
        f.openNamesFile(path, store::FileOptions{.lockWait = policy});
        return f;
    }
};

TEST_F(NamesFileTest, FirstOpenCreatesAnEmptyFileAndLaterOpensDoNothing) {
    NamesFile f = opened();
    EXPECT_EQ(store_test::readBytes(path), countBytes(0));
    EXPECT_EQ(f.accountCount(), 0);
    EXPECT_TRUE(f.readAllAccounts().empty());

    // The handle is already open, so the second path is ignored and no file is made there.
    f.openNamesFile(dir.file("other.dat"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("other.dat")));
}

TEST_F(NamesFileTest, OpenFailsWhereNoFileCanBe) {
    NamesFile f;
    EXPECT_THROW(f.openNamesFile(dir.file("missing/bl_names.dat")), store::NamesFileError);
    EXPECT_FALSE(f.isOpen());
}

TEST_F(NamesFileTest, AppendsAreStoredScrambledAfterTheCount) {
    NamesFile f = opened();
    const std::vector<AccountRecord> written{account("Ada", 0xFFFF), account("Bob", 0x0007),
                                             account("Cy", 0x0001)};
    for (std::size_t i = 0; i < written.size(); ++i) {
        const store::AppendResult r = f.appendAccount(written[i]);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.accountNumber, static_cast<std::int16_t>(i));
    }
    EXPECT_EQ(store_test::readBytes(path), namesFile(3, written));
    // Two bytes of count and three records of 50.
    EXPECT_EQ(store_test::readBytes(path).size(), 152u);
    EXPECT_EQ(f.accountCount(), 3);

    const std::vector<AccountRecord> read = f.readAllAccounts();
    ASSERT_EQ(read.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(plainBytes(read[i]), plainBytes(written[i]));
    EXPECT_EQ(plainBytes(*f.readAccount(1)), plainBytes(written[1]));
}

TEST_F(NamesFileTest, ReadAccountAnswersNoneBeyondTheAccounts) {
    // The third record lies in the file, but the count of 2 does not cover it, so number 2 is no
    // account.
    store_test::writeBytes(path, namesFile(2, {account("Ada"), account("Bob"), account("Orphan")}));
    NamesFile f = opened();
    EXPECT_TRUE(f.readAccount(1).has_value());
    // The last number is more than a 16-bit count can hold; it must be refused and not cut down to
    // a smaller one.
    for (std::int32_t n : {-1, 2, 3, 32767, 100000})
        EXPECT_FALSE(f.readAccount(n).has_value()) << n;
}

TEST_F(NamesFileTest, TwentyFourCharacterNameIsStoredWhole) {
    NamesFile f = opened();
    const std::string name(24, 'N');
    ASSERT_TRUE(f.appendAccount(account(name)).done());
    Bytes stored = store_test::readBytes(path);
    // Record 0 takes bytes 2 to 51, right after the count.
    Bytes plain(stored.begin() + 2, stored.begin() + 52);
    store::unscrambleRecord(std::as_writable_bytes(std::span(plain)));
    EXPECT_EQ(std::string(plain.begin(), plain.begin() + 24), name);
    // With all 24 characters used, the name still ends with a zero at byte 24.
    EXPECT_EQ(plain[24], 0);
    EXPECT_EQ(plain[25], 0);
    EXPECT_EQ(f.readAccount(0)->nameText(), name);
    // A longer name is cut to 24 characters, not refused.
    EXPECT_EQ(account(std::string(30, 'L')).nameText(), std::string(24, 'L'));
}

// A name set over an older one leaves no byte of it before byte 25: the
// name always ends within its 25 bytes, byte 25 keeps what it held.
TEST(AccountRecordName, SettingANameClearsWhatTheOldOneLeftThroughByte24) {
    for (const std::size_t length : {std::size_t{0}, std::size_t{3}, std::size_t{24}}) {
        SCOPED_TRACE(length);
        AccountRecord r;
        // Filling the field with X stands for an older, longer name, so each byte that setName
        // leaves alone shows.
        std::memset(r.name, 'X', sizeof r.name);
        r.setName(std::string(length, 'N'));
        for (std::size_t i = 0; i < 25; ++i)
            EXPECT_EQ(r.name[i], i < length ? 'N' : '\0') << i;
        EXPECT_EQ(r.name[25], 'X');
        EXPECT_EQ(r.nameText(), std::string(length, 'N'));
    }
}

struct DamageCase {
    // Also becomes the test's name, with underscores for its spaces.
    const char* what;
    std::int16_t count;
    std::size_t records;
    std::size_t tailBytes; // bytes of a truncated record after the whole ones
    // The accounts a walk should give: the smaller of the count and the whole records present, and
    // none for a negative count.
    std::size_t walked;
};

class NamesFileDamage : public NamesFileTest, public ::testing::WithParamInterface<DamageCase> {};

// Walking and taking a snapshot must agree on the accounts, however wrong the count is, and must
// leave the file as it was.
TEST_P(NamesFileDamage, WalkReadsOnlyTheAccountsPresent) {
    const DamageCase& c = GetParam();
    std::vector<AccountRecord> records;
    for (std::size_t i = 0; i < c.records; ++i)
        records.push_back(account("user" + std::to_string(i)));
    Bytes file = namesFile(c.count, records);
    file.insert(file.end(), c.tailBytes, 0x41);
    store_test::writeBytes(path, file);

    NamesFile f = opened();
    const auto walked = f.readAllAccounts();
    ASSERT_EQ(walked.size(), c.walked);
    for (std::size_t i = 0; i < c.walked; ++i)
        EXPECT_EQ(walked[i].nameText(), "user" + std::to_string(i));
    // accountCount tells the accounts that can be read, not the number in the file: a count of 5
    // over two records gives 2.
    EXPECT_EQ(f.accountCount(), static_cast<std::int32_t>(c.walked));

    const store::NamesSnapshot snapshot = store::readNamesSnapshot(path);
    EXPECT_EQ(names(snapshot.accounts), names(walked));
    // The snapshot keeps the count as the file has it, so a caller can compare it with the
    // accounts found.
    EXPECT_EQ(snapshot.count, c.count);
    // Whole means that each account counted is present. Of these cases it holds just for a count
    // of 1 over three records; what lies past the count does not matter here.
    EXPECT_EQ(snapshot.whole(), c.count >= 0 && c.walked == static_cast<std::size_t>(c.count));
    EXPECT_EQ(store_test::readBytes(path), file) << "reading changes nothing";
}

INSTANTIATE_TEST_SUITE_P(NamesFile, NamesFileDamage,
                         ::testing::Values(DamageCase{"negative", -1, 2, 0, 0},
                                           DamageCase{"most negative", -32768, 2, 0, 0},
                                           DamageCase{"larger than present", 5, 2, 0, 2},
                                           DamageCase{"largest", 32767, 3, 0, 3},
                                           DamageCase{"truncated last record", 3, 2, 20, 2},
                                           DamageCase{"smaller than present", 1, 3, 0, 1}),
                         [](const ::testing::TestParamInfo<DamageCase>& param) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names.
                             std::string n = param.param.what;
                             std::replace(n.begin(), n.end(), ' ', '_');
                             return n;
                         });

TEST_F(NamesFileTest, FileWithoutAWholeCountIsGivenCountZero) {
    // One byte is less than the two of a count, so opening starts the file over as an empty one.
    store_test::writeBytes(path, Bytes{0x07});
    NamesFile f = opened();
    EXPECT_EQ(store_test::readBytes(path), countBytes(0));
}

// The count and the file's size are judged together: n accounts with n
// whole records, a part of one more or one more whole (a creation cut short)
// take the next account at slot n; any other shape is damage, where the
// slot the count names may hold an account (a count of 0 over a group's
// records would give the next name account 0 and the manager's bits).
struct ShapeCase {
    const char* what;
    std::int16_t count;
    std::size_t records;
    std::size_t tailBytes;
    // Sound means that the size lies between the end of the counted records and one record more. A
    // count of 2 takes sizes from 102 to 152, so three whole records still fit; a count of 1 takes
    // 52 to 102, so three records, 152 bytes, do not.
    bool sound;
};

class NamesFileShape : public NamesFileTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(NamesFileShape, OnlyACountThatFitsTheSizeTakesANewAccount) {
    const ShapeCase& c = GetParam();
    std::vector<AccountRecord> records;
    for (std::size_t i = 0; i < c.records; ++i)
        records.push_back(account("user" + std::to_string(i)));
    Bytes file = namesFile(c.count, records);
    file.insert(file.end(), c.tailBytes, 0x41);
    store_test::writeBytes(path, file);

    // The rule is tested by itself first, then through a file opened, walked and appended to.
    EXPECT_EQ(store::countFitsSize(c.count, file.size()), c.sound);
    NamesFile f = opened();
    EXPECT_EQ(f.damaged(), !c.sound) << "as opened";
    // The walk judges the file again, and its verdict must be the same as that of opening it.
    f.readAllAccounts();
    EXPECT_EQ(f.damaged(), !c.sound) << "as walked";
    const store::AppendResult r = f.appendAccount(account("New"));
    if (!c.sound) {
        EXPECT_EQ(r.status, Outcome::damaged);
        EXPECT_EQ(store_test::readBytes(path), file) << "nothing written";
        return;
    }
    ASSERT_TRUE(r.done());
    // The new account takes the slot that the count names. Where a part or a whole record was left
    // past the count, it is written over.
    EXPECT_EQ(r.accountNumber, c.count);
    EXPECT_EQ(f.readAccount(c.count)->nameText(), "New");
    // The accounts before the new one must be untouched by the append.
    for (std::int16_t n = 0; n < c.count; ++n)
        EXPECT_EQ(f.readAccount(n)->nameText(), "user" + std::to_string(n));
}

INSTANTIATE_TEST_SUITE_P(NamesFile, NamesFileShape,
                         ::testing::Values(ShapeCase{"empty", 0, 0, 0, true},
                                           ShapeCase{"whole", 2, 2, 0, true},
                                           ShapeCase{"a part past the count", 2, 2, 20, true},
                                           ShapeCase{"one record past the count", 2, 3, 0, true},
                                           ShapeCase{"count zero over records", 0, 3, 0, false},
                                           ShapeCase{"two records past the count", 1, 3, 0, false},
                                           ShapeCase{"one past and a part", 1, 2, 20, false},
                                           ShapeCase{"count beyond the records", 5, 2, 0, false},
                                           ShapeCase{"negative", -3, 1, 0, false}),
                         [](const ::testing::TestParamInfo<ShapeCase>& param) {
                             std::string n = param.param.what;
                             std::replace(n.begin(), n.end(), ' ', '_');
                             return n;
                         });

TEST_F(NamesFileTest, TheLastPossibleAccountIsTakenAndTheNextRefused) {
    // The count is a signed 16-bit number, at most 32767. With 32766 accounts there is room for
    // one more, number 32766, which brings the count to its limit.
    Bytes full = countBytes(32766);
    // The records are all zeros; what matters is that the size fits the count, or the append would
    // be refused as damage and not for want of room.
    full.resize(store::accountOffset(32766), 0);
    store_test::writeBytes(path, full);
    NamesFile f = opened();
    const store::AppendResult last = f.appendAccount(account("Last"));
    ASSERT_TRUE(last.done());
    EXPECT_EQ(last.accountNumber, 32766);
    EXPECT_EQ(f.readAccount(32766)->nameText(), "Last");
    EXPECT_EQ(store_test::readBytes(path).size(), store::accountOffset(32767));

    const Bytes before = store_test::readBytes(path);
    EXPECT_EQ(f.appendAccount(account("One too many")).status, Outcome::accountsFull);
    EXPECT_EQ(store_test::readBytes(path), before);
}

// Each walk and each append read the count from the file, not the count this
// workstation saw before: accounts made elsewhere are seen and kept.
TEST_F(NamesFileTest, EveryWalkAndAppendSeesAccountsOfOtherWorkstations) {
    // Both handles are opened while the file is still empty, so neither learns of the accounts
    // made later by opening it.
    NamesFile mine = opened();
    NamesFile theirs = opened();
    ASSERT_TRUE(theirs.appendAccount(account("Theirs")).done());

    EXPECT_EQ(names(mine.readAllAccounts()), std::vector<std::string>{"Theirs"});
    EXPECT_EQ(mine.accountCount(), 1);
    ASSERT_TRUE(theirs.appendAccount(account("Theirs too")).done());

    const store::AppendResult r = mine.appendAccount(account("Mine"));
    ASSERT_TRUE(r.done());
    // This handle last saw one account, but the file counts two by now, so the new one is number
    // 2. Going by the old count would have written over "Theirs too".
    EXPECT_EQ(r.accountNumber, 2);
    EXPECT_EQ(mine.accountCount(), 3);
    EXPECT_EQ(names(theirs.readAllAccounts()),
              (std::vector<std::string>{"Theirs", "Theirs too", "Mine"}));
}

// The record goes to disk before the count that covers it: an append that
// fails at any of its writes and flushes leaves a count that covers only
// whole records (the old accounts, or the new one as well), never a count
// over a slot that was not written.
TEST_F(NamesFileTest, AnAppendCutShortAnywhereLeavesACountOverWholeRecords) {
    // An append makes four calls that can fail: the record's write and flush, then the count's
    // write and flush. Each round starts from the same file and fails one of them.
    for (long point = 1; point <= 4; ++point) {
        SCOPED_TRACE(point);
        store_test::writeBytes(path, namesFile(2, {account("Ada"), account("Bob")}));
        // Declared before the NamesFile that keeps a pointer to it, so it is destroyed after it.
        platform::FaultySysCalls sys;
        NamesFile f;
        f.openNamesFile(path, store::FileOptions{.sys = &sys});
        // Armed only after opening, so the calls counted are those of the append.
        sys.arm(platform::Fault::error, point);
        EXPECT_THROW(f.appendAccount(account("Cy")), store::NamesFileError);
        NamesFile after = opened();
        const std::vector<std::string> present = names(after.readAllAccounts());
        EXPECT_FALSE(after.damaged());
        // Both outcomes are right: a failure before the count is written leaves two accounts,
        // while one at the last flush can leave the new count already in the file.
        EXPECT_TRUE(present == (std::vector<std::string>{"Ada", "Bob"}) ||
                    present == (std::vector<std::string>{"Ada", "Bob", "Cy"}))
            << present.size();
    }
}

TEST_F(NamesFileTest, HeldLocksAreReportedAndNothingIsWritten) {
    // Without waiting, a lock held elsewhere is answered as busy at once.
    NamesFile f = opened(platform::WaitPolicy::noWait());
    ASSERT_TRUE(f.appendAccount(account("Ada")).done());
    const Bytes before = store_test::readBytes(path);
    // A second opening of the file plays the other workstation; the locks taken through it shut
    // out the handle under test.
    platform::SharedFile other = platform::SharedFile::open(path, platform::OpenMode::existing);
    {
        // The two bytes of the count are what an append must lock.
        platform::RangeLock count = platform::RangeLock::attempt(other, 0, 2);
        ASSERT_TRUE(count.held());
        EXPECT_EQ(f.appendAccount(account("Bob")).status, Outcome::busy);
    }
    {
        // Bytes 2 to 51 are the record of account 0, which an update of that account must lock.
        platform::RangeLock record = platform::RangeLock::attempt(other, 2, 50);
        ASSERT_TRUE(record.held());
        EXPECT_EQ(f.updateAccount(0, [](AccountRecord& held) { held = account("Changed"); }),
                  Outcome::busy);
    }
    EXPECT_EQ(store_test::readBytes(path), before);
}

// The read-only snapshot of the tools: it reads past every lock, and a
// missing file is an error, never created.
TEST_F(NamesFileTest, TheSnapshotNeitherWaitsNorCreates) {
    EXPECT_THROW(store::readNamesSnapshot(path), store::NamesFileError);
    EXPECT_FALSE(std::filesystem::exists(path));

    store_test::writeBytes(path, namesFile(2, {account("Ada"), account("Bob")}));
    platform::SharedFile other = platform::SharedFile::open(path, platform::OpenMode::existing);
    // Covers the count and both records, 102 bytes, so a snapshot that asked for a lock anywhere
    // would be held up.
    const platform::RangeLock held = platform::RangeLock::attempt(other, 0, 2 + 2 * 50);
    ASSERT_TRUE(held.held());
    const store::NamesSnapshot snapshot = store::readNamesSnapshot(path);
    EXPECT_TRUE(snapshot.whole());
    EXPECT_EQ(names(snapshot.accounts), (std::vector<std::string>{"Ada", "Bob"}));
}

// What the completion decides is made while the count is held, so no other
// workstation appends in between; a completion that declines writes nothing.
TEST_F(NamesFileTest, CompletionFinishesTheRecordUnderTheCountLock) {
    NamesFile f = opened();
    const platform::SharedFile other =
        platform::SharedFile::open(path, platform::OpenMode::existing);
    const store::AppendResult r = f.appendAccount(account("Ada"), [&](AccountRecord& held) {
        // Runs inside the append: the attempt from another handle fails because the append holds
        // the count at that moment.
        EXPECT_FALSE(platform::RangeLock::attempt(other, 0, 2).held());
        held.privileges = 0x0007;
        return true;
    });
    ASSERT_TRUE(r.done());
    EXPECT_EQ(f.readAccount(0)->privileges, 0x0007);

    const Bytes before = store_test::readBytes(path);
    // Returning false declines the append: neither the record nor the count is written, and the
    // caller is told so by a status of its own.
    EXPECT_EQ(f.appendAccount(account("Bob"), [](AccountRecord&) { return false; }).status,
              Outcome::declined);
    EXPECT_EQ(store_test::readBytes(path), before);
    EXPECT_EQ(f.accountCount(), 1);
}

TEST_F(NamesFileTest, UpdateReplacesOneRecordInPlace) {
    NamesFile f = opened();
    for (const char* n : {"Ada", "Bob", "Cy"})
        ASSERT_TRUE(f.appendAccount(account(n)).done());
    // Makes a change that replaces the whole record. The record is captured by value, so it
    // outlives the temporary it is made from.
    const auto replaceWith = [](const AccountRecord& record) {
        return [record](AccountRecord& held) { held = record; };
    };
    ASSERT_EQ(f.updateAccount(1, replaceWith(account("Robert", 0x0004))), Outcome::done);
    // The whole file is compared, so a change to a neighbouring record or to the count would show.
    EXPECT_EQ(store_test::readBytes(path),
              namesFile(3, {account("Ada"), account("Robert", 0x0004), account("Cy")}));
    // The numbers just before the first and just after the last of the three accounts.
    for (std::int32_t n : {-1, 3})
        EXPECT_EQ(f.updateAccount(n, replaceWith(account("X"))), Outcome::noSuchAccount);
    EXPECT_EQ(store_test::readBytes(path).size(), 152u);
}

// A password change and a privilege edit of one account from two
// workstations: each changes only its own field, and both survive.
TEST_F(NamesFileTest, UpdateKeepsWhatOthersWroteMeanwhile) {
    NamesFile password = opened();
    NamesFile editor = opened();
    ASSERT_TRUE(password.appendAccount(account("Ada", 0x0001)).done());

    ASSERT_EQ(editor.updateAccount(0, [](AccountRecord& r) { r.privileges = 0x0007; }),
              Outcome::done);
    // This handle has not read the record since the editor changed it. The change is given the
    // record as the file holds it now, so the new privileges are kept when the record is written
    // back.
    ASSERT_EQ(password.updateAccount(0, [](AccountRecord& r) { r.passwordLength = 5; }),
              Outcome::done);
    const AccountRecord r = *password.readAccount(0);
    EXPECT_EQ(r.privileges, 0x0007);
    EXPECT_EQ(r.passwordLength, 5);

    const Bytes before = store_test::readBytes(path);
    // The exception passes through to the caller, and the record altered in memory is not written.
    EXPECT_THROW(password.updateAccount(0,
                                        [](AccountRecord& held) {
                                            held.passwordLength = 9;
                                            throw std::runtime_error("abandoned");
                                        }),
                 std::runtime_error);
    EXPECT_EQ(store_test::readBytes(path), before);
}

// A change that must see the other accounts as they stay (a name not to be
// repeated) waits for the count's lock: with it held elsewhere nothing is
// written; two processes giving two accounts one name leave it to one.
TEST_F(NamesFileTest, AnExclusiveUpdateHoldsTheCountToo) {
    NamesFile f = opened();
    for (const char* name : {"Ada", "Bo", "Cy"})
        ASSERT_TRUE(f.appendAccount(account(name)).done());
    {
        const auto other = platform::SharedFile::open(path, platform::OpenMode::existing);
        const auto countLock = platform::RangeLock::attempt(other, 0, 2);
        ASSERT_TRUE(countLock.held());
        const Bytes before = store_test::readBytes(path);
        // A short wait is enough here, since the lock is held until the end of the block and the
        // update must give up.
        const platform::WaitPolicy brief{std::chrono::milliseconds{100}};
        EXPECT_EQ(
            opened(brief).updateAccountExclusively(1, [](AccountRecord& r) { r.setName("X"); }),
            Outcome::busy);
        EXPECT_EQ(store_test::readBytes(path), before);
    }

    // Two processes each try to name their own account "Same". Their records differ, so record
    // locks would not keep them apart; the count's lock does, and the second sees the first one's
    // name.
    const auto answers = store_test::runTogether(2, [&](int p) {
        NamesFile mine = opened(patient);
        try {
            const auto status = mine.updateAccountExclusively(p, [&](AccountRecord& r) {
                // The other accounts are read within the change, while the count is held. Reading
                // them before the update would leave time for the other process to take the name
                // between the look and the write.
                for (const AccountRecord& other : mine.readAllAccounts())
                    if (other.nameText() == "Same") throw std::runtime_error("taken");
                r.setName("Same");
            });
            return std::string(status == Outcome::done ? "renamed" : "busy");
        } catch (const std::runtime_error&) {
            return std::string("refused");
        }
    });
    std::multiset<std::string> outcomes(answers.begin(), answers.end());
    // Which process wins is left open, so the answers are compared without regard to order.
    EXPECT_EQ(outcomes, (std::multiset<std::string>{"refused", "renamed"}));
    const auto all = f.readAllAccounts();
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const AccountRecord& r) { return r.nameText() == "Same"; }),
              1);
}

// Workstations creating accounts at one moment each get a slot of their own.
TEST_F(NamesFileTest, SimultaneousAppendsGetDistinctSlots) {
    opened();
    struct Run {
        int processes, appends;
    };
    // First the smallest race, two processes with one append each, then four with 25 each, 100
    // accounts in all.
    for (const Run run : {Run{2, 1}, Run{4, 25}}) {
        store_test::writeBytes(path, countBytes(0));
        const auto answers = store_test::runTogether(run.processes, [&](int p) {
            NamesFile f = opened(patient);
            std::ostringstream numbers;
            for (int i = 0; i < run.appends; ++i) {
                // Each name holds the process and its turn, such as p2-17, so no two appends write
                // the same name.
                const store::AppendResult r =
                    f.appendAccount(account("p" + std::to_string(p) + "-" + std::to_string(i)));
                if (!r.done()) throw std::runtime_error("refused");
                // The numbers go back to the parent as text, since the processes do not share the
                // set that they are gathered in.
                numbers << r.accountNumber << ' ';
            }
            return numbers.str();
        });

        const std::size_t total = static_cast<std::size_t>(run.processes * run.appends);
        std::set<int> numbers;
        for (const auto& a : answers) {
            std::istringstream in(a);
            // A number that is already in the set was given to two accounts.
            for (int n; in >> n;)
                EXPECT_TRUE(numbers.insert(n).second) << "slot " << n << " given twice";
        }
        EXPECT_EQ(numbers.size(), total);

        NamesFile check = opened();
        const auto all = check.readAllAccounts();
        EXPECT_EQ(all.size(), total);
        // For 100 accounts this is 5002 bytes: no gap between the records and nothing past the
        // last.
        EXPECT_EQ(store_test::readBytes(path).size(),
                  store::accountOffset(static_cast<std::int32_t>(total)));
        // Distinct numbers alone would not show a record written over by another; as many
        // different names as appends do.
        std::set<std::string> stored;
        for (const auto& n : names(all))
            stored.insert(n);
        EXPECT_EQ(stored.size(), total) << "every account present once";
    }
}

} // namespace

// blcheck run as the program it is: its command line, the leftovers of a
// crash as notes, a change the log holds and the file lacks reported and
// recovered on request.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/faulty_sys_calls.h"
#include "platform/version.h"
#include "store/account_record.h"
#include "store/categories_file.h"
#include "store/elect_file.h"
#include "store/names_file.h"
#include "store/scramble.h"
#include "store/setup_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_dir.h"

namespace {

using test_support::Bytes;
using test_support::ProgramRun;
using test_support::readBytes;
using test_support::runProgram;
using test_support::ScratchDir;
using test_support::writeBytes;

// The exit status is 0 for help and version and 2 for a command line blcheck cannot use. The
// expected texts are only beginnings, so a usage text may go on after its first line.
TEST(Blcheck, HelpVersionAndWrongCommandLines) {
    ScratchDir dir;
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out; // how standard output begins
        std::string err; // how standard error begins
    } cases[] = {
        {{"--help"}, 0, "Usage:  blcheck [--recover] DATADIR\n", ""},
        {{dir.path(), "--version"},
         0,
         "blcheck " + std::string(platform::systemVersion) + "\n",
         ""},
        {{"-v", dir.path()}, 2, "", "blcheck: unknown option '-v'"},
        {{}, 2, "", "Usage:  blcheck [--recover] DATADIR\n"},
        {{dir.path(), dir.path()}, 2, "", "Usage:  blcheck [--recover] DATADIR\n"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = runProgram(BLCHECK_BIN, c.args);
        const std::string what = testing::PrintToString(c.args);
        EXPECT_EQ(run.status, c.status) << what;
        EXPECT_TRUE(run.out.starts_with(c.out)) << what << run.out;
        EXPECT_TRUE(run.err.starts_with(c.err)) << what << run.err;
        // Every string starts with the empty string, so starts_with proves nothing about a stream
        // that should stay silent. The comparison with "" does.
        if (c.out.empty()) {
            EXPECT_EQ(run.out, "") << what;
        }
        if (c.err.empty()) {
            EXPECT_EQ(run.err, "") << what;
        } else {
            // The first line break must also be the last character. An empty text would pass this,
            // because size() - 1 wraps round to npos, but the starts_with check above has already
            // failed for it.
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << what; // one line
        }
    }
}

// A directory with two categories, one issue and one account.
void prepare(const ScratchDir& dir) {
    // The elect file is opened first because appendCategory needs it too: a category's record goes
    // into bl_cats.dat, while the number of categories is kept in the elect file's header. The two
    // appends leave categoryCount at 2, and the issue becomes record 1 behind the header. The
    // damage cases below count on these numbers.
    store::ElectFile elect;
    elect.openElectFile(dir.file("bl_elects.dat"));
    store::CategoriesFile cats;
    store::CategoryTexts texts = cats.loadCategories(dir.file("bl_cats.dat"), 0);
    cats.appendCategory(elect, texts, "Roads");
    cats.appendCategory(elect, texts, "Parks");
    store::IssueRecord issue{};
    store::setIssueText(issue, "Question");
    elect.linkNewIssue(issue);
    // The names file is a two-byte count, low byte first, followed by records of 50 bytes. The
    // bytes 01 00 make the count 1, and one record follows.
    Bytes names(2 + 50, 0x20);
    names[0] = 1;
    names[1] = 0;
    writeBytes(dir.file("bl_names.dat"), names);
}

// Rewrites the whole file with the extra bytes at its end. The count at the front stays as it was,
// so the file then holds more than it claims.
void append(const std::string& path, std::size_t bytes) {
    Bytes b = readBytes(path);
    b.resize(b.size() + bytes, 0x41);
    writeBytes(path, b);
}

// Only changes a byte that is already there: at throws beyond the end instead of making the file
// longer.
void setByte(const std::string& path, std::size_t at, std::uint8_t value) {
    Bytes b = readBytes(path);
    b.at(at) = value;
    writeBytes(path, b);
}

// An 8 GiB sparse elect file and categories file, as any member could make
// them: both tools read only what the format can hold (65,536 records, 64
// categories) and name the rest as damage, instead of reading it all.
TEST(Blcheck, FilesLongerThanTheFormatCanHoldAreReadOnlyThatFarAndReported) {
    ScratchDir dir;
    prepare(dir);
    // The shift is done in off_t because 8 << 30 does not fit a 32-bit int. The result, 8 *
    // 1073741824 = 8589934592, is the length both expected lines name.
    constexpr off_t huge = off_t{8} << 30;
    for (const char* name : {"bl_elects.dat", "bl_cats.dat"})
        ASSERT_EQ(::truncate(dir.file(name).c_str(), huge), 0) << name;
    const std::string electLine =
        "bl_elects.dat: length 8589934592 is beyond the 65536 records the format can hold";
    const std::string catsLine =
        "bl_cats.dat: length 8589934592 is beyond the 64 records the format can hold";

    const ProgramRun check = runProgram(BLCHECK_BIN, {dir.path()});
    EXPECT_EQ(check.status, 1) << check.err;
    EXPECT_NE(check.out.find(electLine), std::string::npos) << check.out;
    EXPECT_NE(check.out.find(catsLine), std::string::npos) << check.out;

    // blreport names the damage on standard error and ends with 1, yet its report on standard
    // output still holds the issue, since the records the format allows are still read.
    const ProgramRun report = runProgram(BLREPORT_BIN, {dir.path()});
    EXPECT_EQ(report.status, 1);
    EXPECT_NE(report.err.find(electLine), std::string::npos) << report.err;
    EXPECT_NE(report.out.find("Question"), std::string::npos) << report.out;
}

// Replaces account 0 with a record whose name fills its field and whose
// password length is passLength.
void plantAccount(const std::string& path, std::uint8_t passLength) {
    // With every byte of the name an 'A' there is no terminator left, which is the fault of the
    // first case that uses this. A passLength of 13 adds a second fault to the same record, and
    // that case looks for its line alone.
    store::AccountRecord record;
    std::memset(record.name, 'A', sizeof record.name);
    record.passwordLength = passLength;
    // Records lie scrambled in the file, so this comes after the last field is set. A plain record
    // would be garbled when blcheck unscrambles it.
    store::scrambleRecord(platform::bytesOf(record));
    Bytes b = readBytes(path);
    // Skips the two count bytes, so the copy lands on account 0 and the count stays 1.
    std::memcpy(b.data() + 2, &record, sizeof record);
    writeBytes(path, b);
}

void writeSetup(const ScratchDir& d, std::size_t bytes) {
    writeBytes(d.file("bl_setup.dat"), Bytes(bytes, 0));
}

// A note leaves the exit status at 0 and a fault makes it 1. The same kind of mismatch can be
// either, depending on its size: one account record past the count is a note, two are a fault.
TEST(Blcheck, TheLeftoversOfACrashAreNotesAndOnlyDamageIsAFault) {
    // The planted numbers follow from prepare. The elect file holds the header and one issue,
    // records 0 and 1, so a lastRecord of 2 points one past the end. Thirty more bytes are one
    // category record, making 3 against a count of 2. In the names file 50 bytes are one record,
    // 20 a part of one and 100 two. Setting its second byte to FF turns the count into FF01, which
    // is -255 as a signed 16-bit number.
    struct Case {
        const char* what;
        std::function<void(const ScratchDir&)> plant;
        int status;
        const char* line;
    } const cases[] = {
        {"lastRecord ahead of the file",
         [](const ScratchDir& d) { setByte(d.file("bl_elects.dat"), 0, 2); }, 0,
         "note: bl_elects.dat: lastRecord is 2 but the file holds 2 records"},
        {"a category record past the count",
         [](const ScratchDir& d) { append(d.file("bl_cats.dat"), 30); }, 0,
         "note: bl_cats.dat: holds 3 records but categoryCount is 2"},
        {"a category counted without its record",
         [](const ScratchDir& d) { setByte(d.file("bl_elects.dat"), 2, 3); }, 1,
         "bl_cats.dat: holds 2 categories but categoryCount is 3"},
        {"an account record past the count",
         [](const ScratchDir& d) { append(d.file("bl_names.dat"), 50); }, 0,
         "note: bl_names.dat: one record past the count 1"},
        {"an account record cut short",
         [](const ScratchDir& d) { append(d.file("bl_names.dat"), 20); }, 0,
         "note: bl_names.dat: a record cut short past the count"},
        {"two records past the count",
         [](const ScratchDir& d) { append(d.file("bl_names.dat"), 100); }, 1,
         "bl_names.dat: the count is 1 but the file holds 3 records"},
        {"a count beyond the records",
         [](const ScratchDir& d) { setByte(d.file("bl_names.dat"), 0, 4); }, 1,
         "bl_names.dat: the count is 4 but the file holds 1 records"},
        {"a negative count", [](const ScratchDir& d) { setByte(d.file("bl_names.dat"), 1, 0xFF); },
         1, "bl_names.dat: the count is -255"},
        {"an account name without its end",
         [](const ScratchDir& d) { plantAccount(d.file("bl_names.dat"), 4); }, 1,
         "bl_names.dat: account 0: the name has no end"},
        {"a password length past the field",
         [](const ScratchDir& d) { plantAccount(d.file("bl_names.dat"), 13); }, 1,
         "bl_names.dat: account 0: the password length is 13"},
        {"a sound setup file", [](const ScratchDir& d) { writeSetup(d, 28); }, 0, ": sound"},
        {"a setup file cut short", [](const ScratchDir& d) { writeSetup(d, 27); }, 0,
         "note: bl_setup.dat: the file holds 27 bytes, not one record of 28; the next start "
         "rewrites it with the defaults"},
        {"an empty setup file", [](const ScratchDir& d) { writeSetup(d, 0); }, 0,
         "note: bl_setup.dat: the file holds 0 bytes"},
        // Without the log, whose changes would fill the file again.
        {"an empty elect file",
         [](const ScratchDir& d) {
             writeBytes(d.file("bl_elects.dat"), {});
             std::remove(d.file("bl_elects.jnl").c_str());
         },
         0, "note: bl_elects.dat: the file is empty; the next start writes its header"},
        {"an elect header cut short",
         [](const ScratchDir& d) {
             // A record takes 344 bytes, so 40 cannot hold the header. Unlike the empty file
             // above, which the next start fills in, this counts as damage.
             writeBytes(d.file("bl_elects.dat"), Bytes(40, 0));
             std::remove(d.file("bl_elects.jnl").c_str());
         },
         1, "bl_elects.dat: no header record"},
        {"a setup file too long", [](const ScratchDir& d) { writeSetup(d, 56); }, 1,
         "bl_setup.dat: the file holds 56 bytes, not one record of 28"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own directory, so what one case plants cannot show up in the output
        // of the next.
        ScratchDir dir;
        prepare(dir);
        c.plant(dir);
        const ProgramRun check = runProgram(BLCHECK_BIN, {dir.path()});
        // The status is needed beside the text: a fault's line could also be found inside a note,
        // which differs by the "note: " in front of it.
        EXPECT_EQ(check.status, c.status) << check.out;
        EXPECT_NE(check.out.find(c.line), std::string::npos) << check.out;
    }
}

// Whichever data file is not a regular file, blcheck names it and says so
// in one line, and never hangs on a FIFO.
TEST(Blcheck, ADataFileThatIsNotARegularFileIsNamed) {
    for (const char* name : {"bl_names.dat", "bl_setup.dat", "bl_elects.dat", "bl_cats.dat"}) {
        SCOPED_TRACE(name);
        ScratchDir dir;
        prepare(dir);
        // mkfifo fails if the name is taken, so the file has to go first. The result of remove is
        // not checked, because prepare itself writes no setup file.
        std::remove(dir.file(name).c_str());
        ASSERT_EQ(::mkfifo(dir.file(name).c_str(), 0600), 0);
        // Nothing ever opens the FIFO for writing, so a plain blocking open for reading would wait
        // without end and the test would hang here.
        const ProgramRun check = runProgram(BLCHECK_BIN, {dir.path()});
        EXPECT_EQ(check.status, 2);
        EXPECT_NE(check.err.find(dir.file(name)), std::string::npos) << check.err;
        EXPECT_NE(check.err.find("not a regular file"), std::string::npos) << check.err;
        EXPECT_EQ(check.err.find('\n'), check.err.size() - 1) << check.err;
    }
}

TEST(Blcheck, AChangeTheFileLacksIsANoteAndRecoverCompletesItUnderTheLock) {
    ScratchDir dir;
    prepare(dir);
    const Bytes before = readBytes(dir.file("bl_elects.dat"));
    {
        // The disk dies at the vote's first data write (after the log's
        // write and flush), so the change is neither made nor undone.
        platform::FaultySysCalls sys;
        // Declared after sys, so it is destroyed first and never outlives the calls it was given a
        // pointer to.
        store::ElectFile elect;
        elect.openElectFile(dir.file("bl_elects.dat"), {&sys});
        // The third call counted from here is the one that fails: the log's write is the first,
        // its flush the second, the data write the third.
        sys.arm(platform::Fault::dead, 3);
        EXPECT_THROW(
            elect.addVoterEntry(1, 1, 5, [](store::IssueRecord& i) { store::countVote(i, 1); }),
            store::ElectWriteError);
    }
    EXPECT_EQ(readBytes(dir.file("bl_elects.dat")), before);

    const ProgramRun check = runProgram(BLCHECK_BIN, {dir.path()});
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("note: bl_elects.jnl: bl_elects.dat lacks some of the "),
              std::string::npos)
        << check.out;

    // That there is still a change to complete also shows that the plain check before only
    // reported it.
    const ProgramRun recover = runProgram(BLCHECK_BIN, {"--recover", dir.path()});
    EXPECT_EQ(recover.status, 0) << recover.out;
    EXPECT_NE(recover.out.find(": a change cut short was completed\n"), std::string::npos)
        << recover.out;
    EXPECT_NE(recover.out.find(": sound\n"), std::string::npos) << recover.out;
    // Issue 1 starts at 344, right after the header record, and its entryCount lies 24 bytes in.
    // It was 0 before the vote.
    EXPECT_EQ(readBytes(dir.file("bl_elects.dat")).at(344 + 24), 1) << "the vote's entry count";

    // A second recovery finds nothing left to do, so running it twice does no harm. A directory
    // that is missing gives status 2.
    const ProgramRun again = runProgram(BLCHECK_BIN, {"--recover", dir.path()});
    EXPECT_NE(again.out.find(": no change was cut short\n"), std::string::npos) << again.out;
    EXPECT_EQ(runProgram(BLCHECK_BIN, {"--recover", dir.path() + "/missing"}).status, 2);
}

} // namespace

namespace {

// A directory whose every change the history holds: categories 0 "Roads"
// and 1 "Parks", account 1 with a few privileges, issue 1 with account 1's
// counted vote, a setup whose new accounts get privileges 00FF.
void prepareRecorded(const ScratchDir& dir) {
    // prepare writes the names file as raw bytes, which leaves no trace in the history. It is
    // removed and built again through NamesFile, so that both accounts are recorded: "Manager"
    // becomes account 0 and "Bob" account 1.
    prepare(dir);
    std::remove(dir.file("bl_names.dat").c_str());
    store::NamesFile names;
    names.openNamesFile(dir.file("bl_names.dat"));
    for (const char* name : {"Manager", "Bob"}) {
        store::AccountRecord account;
        account.setName(name);
        account.privileges = 0x0003;
        ASSERT_TRUE(names.appendAccount(account).done());
    }
    store::ElectFile elect;
    elect.openElectFile(dir.file("bl_elects.dat"));
    ASSERT_TRUE(
        elect.addVoterEntry(1, 1, 1, [](store::IssueRecord& i) { store::countVote(i, 1); }));
    // updateSetup records the change in the history. The case that changes the setup below uses
    // saveSetup instead, which leaves the recorded value at 00FF.
    ASSERT_EQ(store::updateSetup(dir.file("bl_setup.dat"), 0,
                                 [](store::SetupRecord& r) { r.newAccountPrivileges = 0x00FF; }),
              store::Outcome::done);
}

// Category 2 "Lanes", its record and the raised count written by hand.
void addCategoryByHand(const ScratchDir& dir) {
    std::string record = store::categoryListText("Lanes", 2);
    // The length 2 must be given, because a string built from the bare literal would end at its
    // first zero byte and lose both characters.
    record += std::string("\0\n", 2);
    Bytes cats = readBytes(dir.file("bl_cats.dat"));
    cats.insert(cats.end(), record.begin(), record.end());
    writeBytes(dir.file("bl_cats.dat"), cats);
    setByte(dir.file("bl_elects.dat"), 2, 3); // categoryCount
}

// Changes account 1, which starts after the two count bytes and the 50 bytes of account 0. The
// record must be unscrambled before the privileges are set and scrambled again afterwards, or
// blcheck would read other fields as changed too.
void raisePrivileges(const ScratchDir& dir) {
    const std::string path = dir.file("bl_names.dat");
    Bytes bytes = readBytes(path);
    store::AccountRecord account;
    std::memcpy(&account, bytes.data() + 2 + 50, 50);
    store::unscrambleRecord(platform::bytesOf(account));
    account.privileges = 0xFFFF;
    store::scrambleRecord(platform::bytesOf(account));
    std::memcpy(bytes.data() + 2 + 50, &account, 50);
    writeBytes(path, bytes);
}

// Each edit leaves the data files readable and is noticed only by comparing them with what the
// history recorded, except the last, which damages the history itself.
TEST(Blcheck, HandEditsTheHistoryDoesNotHoldAreReportedNamingWhatTheyTouch) {
    const struct {
        const char* name;
        std::function<void(const ScratchDir&)> edit;
        const char* fault;
    } cases[] = {
        {"a vote added to the elect file",
         [](const ScratchDir& dir) {
             // Both counts go up to 2 together with the new entry, so the issue's record agrees
             // with itself and only the history can tell that account 7 never voted.
             const std::string path = dir.file("bl_elects.dat");
             setByte(path, 344 + 24, 2); // entryCount
             setByte(path, 344 + 28, 2); // castCount
             setByte(path, 344 + 36, 7); // entry 1: account 7
             setByte(path, 344 + 38, 1); // voting 1
         },
         "bl_history.dat: issue 1: the vote 1 of account 7 has no record in the history"},
        {"a privilege word raised", raisePrivileges,
         "bl_history.dat: account 1 \"Bob\" holds privileges FFFF, its last recorded change 0003"},
        {"a question changed",
         [](const ScratchDir& dir) { setByte(dir.file("bl_elects.dat"), 344 + 106, 'K'); },
         "bl_history.dat: issue 1: its question is \"Kuestion\", its last recorded edit "
         "\"Question\""},
        {"a category renamed",
         [](const ScratchDir& dir) { setByte(dir.file("bl_cats.dat"), 0, 'T'); },
         "bl_history.dat: category 0 is \"Toads\", its recorded creation \"Roads\""},
        {"a category added", addCategoryByHand,
         "bl_history.dat: category 2 \"Lanes\" has no record of its creation"},
        {"the setup changed",
         [](const ScratchDir& dir) {
             store::SetupRecord setup;
             setup.newAccountPrivileges = 0x01FF;
             ASSERT_EQ(store::saveSetup(dir.file("bl_setup.dat"), setup), store::Outcome::done);
         },
         "bl_history.dat: the setup's new account privileges is 01FF, its last recorded change "
         "00FF"},
        {"a record of the history changed",
         [](const ScratchDir& dir) {
             const std::string path = dir.file("bl_history.dat");
             Bytes bytes = readBytes(path);
             // Flipping one bit changes the byte whatever it held. The expected line stops before
             // the position, so the test does not depend on the length of the history.
             bytes.at(bytes.size() - 40) ^= 1;
             writeBytes(path, bytes);
         },
         "bl_history.dat: the chain is broken at byte "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        prepareRecorded(dir);
        // The directory must pass before the edit. Otherwise a fault found afterwards could come
        // from prepareRecorded and not from the edit.
        const ProgramRun sound = runProgram(BLCHECK_BIN, {dir.path()});
        ASSERT_EQ(sound.status, 0) << sound.out;
        c.edit(dir);
        const ProgramRun check = runProgram(BLCHECK_BIN, {dir.path()});
        EXPECT_EQ(check.status, 1) << check.out;
        EXPECT_NE(check.out.find(c.fault), std::string::npos) << check.out;
    }
}

} // namespace

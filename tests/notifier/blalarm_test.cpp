// The real blalarm on note files written byte by byte.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/version.h"
#include "tests/notifier/blalarm_process.h"
#include "tests/store/note_test_files.h"

namespace {

using note_test::BlalarmProcess;
using note_test::dateHourFromNow;
using note_test::farAhead;
using note_test::Finished;
using note_test::longAgo;
using note_test::noteBytes;
using note_test::PseudoTerminal;
using note_test::readFile;
using note_test::runBlalarm;
using note_test::TempDir;
using note_test::writeFile;

const std::string invited = "\nYou are invited to vote in a Ballorumvote...\n";
const std::string referee = "\nTime to referee a Ballorumvote...\n";
const std::string canceled = "\nYour vote was canceled...\n";

class Blalarm : public ::testing::Test {
  protected:
    TempDir dir;
    Finished run(const std::vector<std::string>& args) { return runBlalarm(args, dir.prefix()); }
    std::string notes() const { return readFile(dir.notePath()); }
    void setNotes(const std::string& bytes) const { writeFile(dir.notePath(), bytes); }
};

// Runs body with the current date-hour again until the hour did not change
// during it, so that "now" means the same to the test and to blalarm.
void atOneHour(const std::function<void(const std::string& now, const std::string& next)>& body) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::string now = dateHourFromNow(0);
        body(now, dateHourFromNow(1));
        if (dateHourFromNow(0) == now) return;
    }
}

TEST_F(Blalarm, UsageWithoutAnAccountNumberOrWithOneAbove65535) {
    // 65536 would otherwise wrap onto account 0: the manager's notices marked
    // done, and the note file compacted.
    const std::vector<std::vector<std::string>> cases = {
        {}, {"-ws"}, {"-"}, {"-S"}, {"65536"}, {"65543"}, {"-s", "184467440737095516170"}};
    for (const auto& args : cases) {
        const Finished done = run(args);
        EXPECT_EQ(done.status, 255) << ::testing::PrintToString(args);
        EXPECT_TRUE(done.out.starts_with("Usage:  blalarm [-ws] <id#>\n")) << done.out;
        EXPECT_NE(done.out.find("bl_note.dat in the directory TALVOX names"), std::string::npos);
        EXPECT_TRUE(done.out.ends_with("\n"));
    }
}

TEST_F(Blalarm, HelpAndVersionAloneAnswerOnStandardOutputWithZero) {
    setNotes(noteBytes(longAgo, 0, 'X'));
    const Finished help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage:  blalarm [-ws] <id#>\n")) << help.out;
    EXPECT_NE(help.out.find("blalarm --help | --version"), std::string::npos) << help.out;
    const Finished version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "blalarm " + std::string(platform::systemVersion) + "\n");
    EXPECT_EQ(help.err + version.err, "");
    EXPECT_EQ(notes(), noteBytes(longAgo, 0, 'X')); // neither ran for an account
}

TEST_F(Blalarm, BeforeAnAccountNumberHelpAndVersionAreOptionWordsAsEver) {
    // "--version" holds an "s" (silent), "--help" neither letter: both runs
    // show account 3's notice, so a log-in script keeps its meaning.
    for (const std::string word : {"--version", "--help", "-x"}) {
        setNotes(noteBytes(longAgo, 3, 'X'));
        const Finished done = run({word, "3"});
        EXPECT_EQ(done.status, 0) << word;
        EXPECT_EQ(done.out, canceled) << word;
        EXPECT_EQ(notes(), noteBytes(longAgo, 3, 'D')) << word;
    }
}

TEST_F(Blalarm, DueNotesAreShownAndMarkedDoneInPlace) {
    atOneHour([&](const std::string& now, const std::string& next) {
        setNotes(noteBytes(now, 5, 'C') +      // due this very hour
                 noteBytes(next, 5, 'C') +     // due next hour: not yet
                 noteBytes(longAgo, 5, 'R') +  //
                 noteBytes(next, 5, 'R') +     //
                 noteBytes(farAhead, 5, 'X') + // shown whatever its date
                 noteBytes(longAgo, 6, 'C') +  // another account's
                 noteBytes(longAgo, 5, 'Q') +  // meaningless: ignored
                 noteBytes(longAgo, 5, 'D'));
        const Finished done = run({"-s", "5"});
        EXPECT_EQ(done.status, 0);
        EXPECT_EQ(done.out, invited + referee + canceled);
        EXPECT_EQ(done.err, "");
        EXPECT_EQ(notes(), noteBytes(now, 5, 'D') + noteBytes(next, 5, 'C') +
                               noteBytes(longAgo, 5, 'D') + noteBytes(next, 5, 'R') +
                               noteBytes(farAhead, 5, 'D') + noteBytes(longAgo, 6, 'C') +
                               noteBytes(longAgo, 5, 'Q') + noteBytes(longAgo, 5, 'D'));
    });
}

// Many due notes, in several blocks of the file and more than go out at
// once, among notes of accounts that share one byte of the number with it.
TEST_F(Blalarm, EveryDueNoteOfAFullFileIsShownAndMarked) {
    std::string before, after, shown;
    for (int i = 0; i < 9000; ++i) {
        const bool due = i % 90 == 45;
        const std::uint16_t account = due ? 5 : (i % 2 ? 0x0105 : 0x0500);
        before += noteBytes(longAgo, account, 'C');
        after += noteBytes(longAgo, account, due ? 'D' : 'C');
        if (due) shown += invited;
    }
    setNotes(before);
    const Finished done = run({"-s", "5"});
    EXPECT_EQ(done.status, 0);
    EXPECT_EQ(done.out, shown);
    EXPECT_EQ(notes(), after);
}

TEST_F(Blalarm, EachNoteIsShownOnceThenCompactionKeepsWhatIsNotDone) {
    setNotes(noteBytes(longAgo, 3, 'C') + noteBytes(farAhead, 3, 'C') + noteBytes(longAgo, 4, 'R') +
             noteBytes(longAgo, 3, 'X') +
             noteBytes(longAgo, 4, 'Q') + // another account's odd code: kept
             noteBytes(longAgo, 0, 'Q') + // account 0's odd code: dropped
             noteBytes(longAgo, 0, 'X') + // shown by the compaction run itself
             noteBytes(longAgo, 9, 'D') + noteBytes(farAhead, 0, 'R'));
    EXPECT_EQ(run({"-s", "3"}).out, invited + canceled);
    EXPECT_EQ(run({"-s", "3"}).out, "");

    const Finished compaction = run({"-s", "0"});
    EXPECT_EQ(compaction.status, 0);
    EXPECT_EQ(compaction.out, canceled);
    EXPECT_EQ(compaction.err, "");
    EXPECT_EQ(notes(), noteBytes(farAhead, 3, 'C') + noteBytes(longAgo, 4, 'R') +
                           noteBytes(longAgo, 4, 'Q') + noteBytes(farAhead, 0, 'R'));
    EXPECT_EQ(run({"-s", "4"}).out, referee);
}

TEST_F(Blalarm, AccountNumbersThatHoldLineEndBytesReadBack) {
    for (const std::uint16_t account : std::vector<std::uint16_t>{10, 13, 26, 0x0D0A, 0x1A0D}) {
        setNotes(noteBytes(longAgo, 1, 'C') + noteBytes(longAgo, account, 'R') +
                 noteBytes(longAgo, 2, 'C'));
        EXPECT_EQ(run({"-s", std::to_string(account)}).out, referee) << account;
        EXPECT_EQ(notes(), noteBytes(longAgo, 1, 'C') + noteBytes(longAgo, account, 'D') +
                               noteBytes(longAgo, 2, 'C'));
    }
}

TEST_F(Blalarm, TheAccountNumberIsItsLeadingDigits) {
    // A first argument that does not begin with "-" is the account number,
    // digits or not; without leading digits it is 0, the compaction mode.
    const struct {
        std::vector<std::string> args;
        std::string out;
        bool compacted;
    } cases[] = {
        {{"7"}, invited, false}, {{"7th"}, invited, false}, {{"00007"}, invited, false},
        {{"abc"}, "", true},     {{"-sw", "x7"}, "", true}, {{"w7", "7"}, "", true},
    };
    for (const auto& c : cases) {
        setNotes(noteBytes(longAgo, 7, 'C') + noteBytes(longAgo, 8, 'D'));
        const Finished done = run(c.args);
        EXPECT_EQ(done.status, 0) << c.args[0];
        EXPECT_EQ(done.out, c.out) << c.args[0];
        EXPECT_EQ(notes().size(), c.compacted ? 19u : 38u) << c.args[0];
    }
}

// The harness itself: a blalarm that waits for ever (here for a key that
// never comes) fails its test at the time limit instead of hanging.
TEST_F(Blalarm, AWaitThatNeverEndsFailsAtTheTimeLimit) {
    setNotes(noteBytes(longAgo, 5, 'C'));
    BlalarmProcess waiting({"-w", "5"}, dir.prefix(), true, std::chrono::milliseconds{300});
    EXPECT_FALSE(waiting.readUntil("text blalarm never prints"));
    const Finished done = waiting.finish();
    EXPECT_EQ(done.status, -1);
    EXPECT_NE(done.err.find("time limit"), std::string::npos) << done.err;
}

TEST_F(Blalarm, WithTheWaitingOptionItStopsUntilAKeyIsRead) {
    for (const std::string word : {"-Ws", "-sw", "-xSwq"}) {
        setNotes(noteBytes(longAgo, 5, 'C') + noteBytes(longAgo, 5, 'X') +
                 noteBytes(longAgo, 5, 'R'));
        BlalarmProcess waiting({word, "5"}, dir.prefix(), true);
        ASSERT_TRUE(waiting.readUntil(invited)) << word;
        // The note is marked done only after the key: still "C" while waiting.
        EXPECT_EQ(notes()[16], 'C') << word;
        waiting.pressKey();
        ASSERT_TRUE(waiting.readUntil(invited + canceled)) << word;
        EXPECT_EQ(notes()[16], 'D') << word;
        // The end of the input: it goes on without waiting.
        const Finished done = waiting.finish();
        EXPECT_EQ(done.status, 0);
        EXPECT_EQ(done.out, invited + canceled + referee) << word;
        EXPECT_EQ(notes(), noteBytes(longAgo, 5, 'D') + noteBytes(longAgo, 5, 'D') +
                               noteBytes(longAgo, 5, 'D'));
    }
}

TEST_F(Blalarm, StandardOutputCarriesOnlyTheNoticesWithSoundOn) {
    setNotes(noteBytes(longAgo, 5, 'C') + noteBytes(longAgo, 5, 'R') + noteBytes(longAgo, 5, 'X'));
    const Finished done = run({"5"});
    EXPECT_EQ(done.status, 0);
    EXPECT_EQ(done.out, invited + referee + canceled);
}

// On a terminal that is no console, each notice shown rings its bell there,
// never into standard output; a silent run and a run with nothing due ring
// nothing.
TEST_F(Blalarm, EachNoticeRingsTheBellOfItsTerminalUnlessSilent) {
    const struct {
        std::vector<std::string> args;
        std::string out, bells;
    } cases[] = {
        {{"5"}, invited + canceled, "\a\a"},
        {{"-s", "5"}, invited + canceled, ""},
        {{"6"}, "", ""},
    };
    for (const auto& c : cases) {
        setNotes(noteBytes(longAgo, 5, 'C') + noteBytes(longAgo, 5, 'X'));
        const PseudoTerminal terminal;
        BlalarmProcess alarm(c.args, dir.prefix(), false, note_test::blalarmTimeLimit, &terminal);
        const Finished done = alarm.finish();
        EXPECT_EQ(done.status, 0) << c.args[0];
        EXPECT_EQ(done.out, c.out) << c.args[0];
        EXPECT_EQ(terminal.written(), c.bells) << c.args[0];
    }
}

TEST_F(Blalarm, ADamagedFileIsReadUpToItsLastWholeRecord) {
    const std::string whole = noteBytes(longAgo, 5, 'C') + noteBytes(longAgo, 6, 'C');
    const std::string fragment = noteBytes(longAgo, 5, 'X').substr(0, 17);
    setNotes(whole + fragment);
    EXPECT_EQ(run({"-s", "5"}).out, invited);
    EXPECT_EQ(notes(), noteBytes(longAgo, 5, 'D') + noteBytes(longAgo, 6, 'C') + fragment);
    EXPECT_EQ(run({"-s", "0"}).out, "");
    EXPECT_EQ(notes(), noteBytes(longAgo, 6, 'C'));
}

TEST_F(Blalarm, WithoutANoteFileThereIsNothingToSay) {
    for (const std::string account : {"5", "0"}) {
        const Finished done = run({"-s", account});
        EXPECT_EQ(done.status, 0);
        EXPECT_EQ(done.out, "");
        EXPECT_EQ(done.err, "");
        EXPECT_FALSE(std::filesystem::exists(dir.notePath()));
    }
}

// TALVOX names the directory, of any length, with or without its final "/".
TEST_F(Blalarm, TalvoxNamesTheDirectoryOfAnyLengthWithOrWithoutItsSlash) {
    const std::filesystem::path deep = dir.path() / std::string(120, 'd') / std::string(90, 'e');
    std::filesystem::create_directories(deep);
    writeFile(deep.string() + "/bl_note.dat",
              noteBytes(longAgo, 5, 'C') + noteBytes(longAgo, 6, 'C'));
    writeFile(deep.string() + "bl_note.dat", noteBytes(longAgo, 5, 'R'));

    EXPECT_EQ(runBlalarm({"-s", "5"}, deep.string() + "/").out, invited);
    const Finished bare = runBlalarm({"-s", "6"}, deep.string());
    EXPECT_EQ(bare.status, 0);
    EXPECT_EQ(bare.out, invited);
    EXPECT_EQ(bare.err, "");
}

TEST_F(Blalarm, WithoutTalvoxTheCurrentDirectoryIsUsed) {
    setNotes(noteBytes(longAgo, 5, 'C'));
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const Finished done = runBlalarm({"-s", "5"}, std::nullopt);
    std::filesystem::current_path(here);
    EXPECT_EQ(done.out, invited);
}

TEST_F(Blalarm, CompactionKeepsTheFilesAccessAndLeavesNoStrayFiles) {
    setNotes(noteBytes(longAgo, 5, 'C') + noteBytes(longAgo, 5, 'D'));
    ASSERT_EQ(::chmod(dir.notePath().c_str(), 0664), 0);
    ASSERT_EQ(run({"-s", "0"}).err, "");
    struct stat info {};
    ASSERT_EQ(::stat(dir.notePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0664u);
    EXPECT_EQ(notes(), noteBytes(longAgo, 5, 'C'));
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 1);
}

} // namespace

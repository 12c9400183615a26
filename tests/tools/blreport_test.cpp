// blreport, run as the program it is, on a small directory made with the
// store's own operations: the tally lines as the Tally window shows them,
// a secret issue's counts only, damage said and what could be read given,
// and nothing ever written.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "store/categories_file.h"
#include "store/names_file.h"
#include "store/setup_file.h"
#include "tests/store/elect_test_support.h"
#include "tests/support/program_run.h"

namespace {

using test_support::ProgramRun;
using test_support::runProgram;

// Each test gets a fresh directory with three accounts, one category and four issues. The tests
// name the issues by the numbers kept here, and run the program through report().
class Blreport : public ::testing::Test {
  protected:
    elect_test::DataDir dir;
    // Issue numbers as linkNewIssue gave them; 0 only until SetUp has run.
    std::uint16_t yesNo = 0, secret = 0, selection = 0, hidden = 0;

    // Accounts come first because the voter entries refer to them by number: 0 is Ada, 1 is André,
    // 2 is Bartholomew. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        store::NamesFile names;
        names.openNamesFile(dir.file("bl_names.dat"));
        // CP437 0x82 is e acute; the long name is cut to 24 in the tally.
        for (const char* name : {"Ada", "Andr\x82 Lef\x8Avre", "Bartholomew Longname-Smithers"}) {
            store::AccountRecord account;
            account.setName(name);
            ASSERT_TRUE(names.appendAccount(account).done());
        }
        store::ElectFile elect;
        elect.openElectFile(dir.electPath());
        elect_test::makeCategories(elect, dir, 1);
        // Each pair is an account and its value: 1 is for, -1 against, 0 a pending invitation. The
        // accounts are deliberately out of order, so a tally that sorted them would show.
        yesNo = issue(elect, 0, {{2, 1}, {1, -1}, {0, 0}});
        secret = issue(elect, store::flagSecret, {{1, 1}, {2, 1}, {0, -1}});
        // In a selection the value is the choice itself, and account 1 has two entries, for 3 and
        // for 5.
        selection = issue(elect, 0, {{1, 3}, {1, 5}, {2, 3}}, store::kindSelection);
        // Both flags are set, and the expected output calls this issue private, not secret. Its
        // counts are 1 for, 0 against, 1 pending.
        hidden = issue(elect, store::flagPrivate | store::flagSecret, {{1, 1}, {2, 0}});
    }

    // Links the issue first, since entries need its number, then adds them one at a time. The
    // callback counts each value in the issue record, so the counts the report prints agree with
    // the entries. Note that the pairs hold the account first while addVoterEntry takes the value
    // first.
    std::uint16_t issue(store::ElectFile& elect, std::uint8_t flags,
                        const std::vector<std::pair<std::uint16_t, std::int16_t>>& entries,
                        std::uint16_t kind = store::kindYesNo) {
        // The comma and the double quotes make the question a text that both CSV and JSON have to
        // escape.
        store::IssueRecord draft = elect_test::draftIssue(0, "Lunch, or \"brunch\"?", kind);
        draft.flags = flags;
        const std::uint16_t n = elect.linkNewIssue(draft).issueNumber;
        for (const auto& [account, value] : entries)
            elect.addVoterEntry(n, value, account,
                                [&](store::IssueRecord& i) { store::countVote(i, value); });
        return n;
    }

    // The directory goes last, after the options, so a test passes only what it is about.
    ProgramRun report(const std::vector<std::string>& options) {
        std::vector<std::string> args = options;
        args.push_back(dir.path());
        return runProgram(BLREPORT_BIN, args);
    }
};

TEST_F(Blreport, TallyLinesAreTheWindowsInUtf8) {
    const ProgramRun yes = report({"--tally", std::to_string(yesNo)});
    EXPECT_EQ(yes.status, 0) << yes.err;
    // Lines are numbered in the order the entries were added, not by account. André's -1 appears
    // as a 1 in the Against column, and Ada's pending 0 under For. Padding counts characters, not
    // UTF-8 bytes, or the accented name would shift its column.
    EXPECT_EQ(yes.out, "#  Name                    For      Against\n"
                       "  1 Bartholomew Longname-Smi 1\n"
                       "  2 André Lefèvre                     1\n"
                       "  3 Ada                      0\n");
    const ProgramRun chosen = report({"--tally", std::to_string(selection)});
    // Each choice has its own line, so André appears twice.
    EXPECT_EQ(chosen.out, "#  Name                   Choice\n"
                          "  1 André Lefèvre             3\n"
                          "  2 André Lefèvre             5\n"
                          "  3 Bartholomew Longname-Smi  3\n");
    EXPECT_EQ(yes.err + chosen.err, "");
}

TEST_F(Blreport, ASecretIssueGivesItsCountsAndNoVoter) {
    const ProgramRun run = report({"--tally", std::to_string(secret)});
    EXPECT_EQ(run.status, 0);
    // Entries 1, 1 and -1 give 2 for and 1 against; the line carries no name at all.
    EXPECT_EQ(run.out,
              "Issue " + std::to_string(secret) + " is secret: 2 for, 1 against, 0 pending\n");
    const ProgramRun missing = report({"--tally", "99"});
    // The command line is well formed, so an unknown issue number is status 1, not 2.
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find("holds no issue 99"), std::string::npos) << missing.err;
}

// Without an account the report is what an account without entries sees:
// a private issue's number, category, kind and counts, and no voter.
TEST_F(Blreport, APrivateIssueGivesOnlyItsNumberCategoryKindAndCounts) {
    const std::string n = std::to_string(hidden);
    const ProgramRun csv = report({});
    EXPECT_EQ(csv.status, 0) << csv.err;
    // The leading line break ties the number to the start of a row, so it cannot match the tail of
    // a longer number. The empty fields keep their commas, which leaves the counts 1,0,1 in their
    // usual columns.
    EXPECT_NE(csv.out.find("\n" + n + ",Category 0,,,yes/no,private,,,,,,,1,0,1,,\n"),
              std::string::npos)
        << csv.out;
    const ProgramRun json = report({"--json"});
    EXPECT_NE(
        json.out.find("\"number\": " + n + ", \"category\": \"Category 0\", \"author\": \"\""),
        std::string::npos)
        << json.out;
    const ProgramRun tally = report({"--tally", n});
    EXPECT_EQ(tally.status, 0);
    EXPECT_EQ(tally.out, "Issue " + n + " is private: 1 for, 0 against, 1 pending\n");
}

// --as asks the password on the terminal: with none, or for a name no
// account begins with, nothing is reported.
TEST_F(Blreport, AsAnAccountNeedsItsNameAndATerminal) {
    // Status 2 is for a malformed command line, 1 for a request that is understood but cannot be
    // met. "andr" finds André by the beginning of his name, whatever the case, and so gets as far
    // as the password; "Zed" is turned away before it.
    struct Case {
        std::vector<std::string> options;
        int status;
        const char* said;
    } const cases[] = {
        {{"--as", "andr"}, 1, "--as asks the password on a terminal, and none answered"},
        {{"--as", "Zed"}, 1, "no account is named Zed"},
        {{"--as", ""}, 2, "--as needs one account name"},
        {{"--as", "Ada", "--as", "Ada"}, 2, "--as needs one account name"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = report(c.options);
        EXPECT_EQ(run.status, c.status) << testing::PrintToString(c.options);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    }
}

// An issue whose end hour is now is closed, as the window shows it then,
// and a question holding a line break comes back whole in one quoted field.
TEST_F(Blreport, DuringItsEndHourAnIssueIsClosedAndALineBreakIsQuoted) {
    // Every attempt links another issue, and those of earlier attempts stay in the file; the row
    // looked for begins with the number of the latest.
    for (int attempt = 0; attempt < 3; ++attempt) { // once more if the hour turned meanwhile
        const std::string now = platform::Clock::system().dateHour();
        store::ElectFile elect;
        elect.openElectFile(dir.electPath());
        store::IssueRecord draft = elect_test::draftIssue(0, "Paint the hall\nwhite?");
        // Ending now but settling in 2099 leaves the issue closed and not yet settled.
        store::setDateHour(draft.endHour, now);
        store::setDateHour(draft.settleHour, "2099/01/01-00");
        const std::uint16_t n = elect.linkNewIssue(draft).issueNumber;
        const ProgramRun run = report({});
        // If the hour changed, the program may have seen either one, so the output proves nothing
        // and the attempt is dropped before any check.
        if (platform::Clock::system().dateHour() != now) continue;
        EXPECT_EQ(run.status, 0) << run.err;
        const std::string row = "\n" + std::to_string(n) + ",Category 0,Ada,Ada,yes/no,public,";
        EXPECT_NE(run.out.find(row + "2024/01/01-00," + now + ",2099/01/01-00,closed,"),
                  std::string::npos)
            << run.out;
        // The line break inside the quotes belongs to the question; the one after the closing
        // quote ends the row, since the question is its last field.
        EXPECT_NE(run.out.find(",\"Paint the hall\nwhite?\"\n"), std::string::npos) << run.out;
        return;
    }
}

// The history: every change in order, the edit with its old and new text,
// one issue's events alone with N; a private issue's events keep their kind
// and value only, a secret issue's votes lose their voters.
TEST_F(Blreport, HistoryGivesEachChangeUnderTheWindowsRules) {
    store::ElectFile elect;
    elect.openElectFile(dir.electPath());
    // Changes made through this file from here on are recorded under account 0, Ada. Those made in
    // SetUp had no actor set.
    elect.setHistoryActor(0);
    ASSERT_TRUE(
        elect.updateIssue(yesNo, [](store::IssueRecord& i) { store::setIssueText(i, "Supper?"); })
            .done());
    const std::string n = std::to_string(yesNo);
    const ProgramRun one = report({"--history", n});
    EXPECT_EQ(one.status, 0) << one.err;
    // From the issue on, the columns are issue, voter, value and changes; an edit leaves voter and
    // value empty. The changes are quoted as one field, with each quote inside doubled.
    const std::string edit =
        "," + n + ",,,\"question: Lunch, or \"\"brunch\"\"? \u2192 Supper?\"\n";
    EXPECT_NE(one.out.find(",Ada,issue edited" + edit), std::string::npos) << one.out;
    EXPECT_NE(one.out.find(",vote," + n + ",Bartholomew Longname-Smi,1,\n"), std::string::npos)
        << one.out;
    // An entry added with value 0 is reported as an invitation, one with 1 or -1 as a vote.
    EXPECT_NE(one.out.find(",invitation," + n + ",Ada,0,\n"), std::string::npos) << one.out;
    EXPECT_EQ(one.out.find("," + std::to_string(secret) + ","), std::string::npos) << one.out;
    // Searching backwards from position 0 can match only at the very start, so this demands the
    // heading as the first line.
    EXPECT_EQ(one.out.rfind("sequence,time,account,event,issue,voter,value,changes\n", 0), 0u);

    // A category and the setup: their fields, by whom, under no issue.
    store::CategoriesFile cats;
    store::CategoryTexts texts = cats.loadCategories(dir.catsPath(), elect.categoryCount());
    // The name is stored in CP437, where 0x82 is é; the report below must give it in UTF-8.
    ASSERT_TRUE(cats.appendCategory(elect, texts, "Caf\x82").status == store::Outcome::done);
    // The 0 is the account making the change, which is why the setup row below names Ada.
    ASSERT_EQ(store::updateSetup(dir.file("bl_setup.dat"), 0,
                                 [](store::SetupRecord& r) {
                                     r.newAccountPrivileges = 0x00FF;
                                     r.disallowNewAccounts = 1;
                                 }),
              store::Outcome::done);

    const ProgramRun all = report({"--history"});
    EXPECT_EQ(all.status, 0) << all.err;
    // The category from SetUp has an empty account column, while the one appended above carries
    // Ada's name.
    EXPECT_NE(all.out.find(",,category created,,,,name: Category 0\n"), std::string::npos)
        << all.out;
    EXPECT_NE(all.out.find(",Ada,category created,,,,name: Caf\u00e9\n"), std::string::npos)
        << all.out;
    // Several fields changed at once share one row, parted by semicolons; the privileges are
    // printed as four hexadecimal digits.
    EXPECT_NE(all.out.find(",Ada,setup changed,,,,new account privileges: FFE7 \u2192 00FF; "
                           "no new accounts: 0 \u2192 1\n"),
              std::string::npos)
        << all.out;
    EXPECT_NE(all.out.find("\n0,"), std::string::npos) << all.out;
    EXPECT_NE(all.out.find(",history started,,,,\n"), std::string::npos) << all.out;
    // The private issue's creation shows no fields, and its vote keeps only the value 1. The
    // secret issue's creation does list its fields, but the -1, which was Ada's, comes without
    // account or voter.
    const std::string h = std::to_string(hidden), s = std::to_string(secret);
    EXPECT_NE(all.out.find(",,issue created," + h + ",,,\n"), std::string::npos) << all.out;
    EXPECT_NE(all.out.find(",,vote," + h + ",,1,\n"), std::string::npos) << all.out;
    EXPECT_NE(all.out.find(",,vote," + s + ",,-1,\n"), std::string::npos) << all.out;
    EXPECT_NE(all.out.find(",issue created," + s + ",,,\"kind: yes/no;"), std::string::npos)
        << all.out;

    // JSON keeps the old and new text as separate members and escapes the quotes with backslashes
    // instead of doubling them.
    const ProgramRun json = report({"--history", n, "--json"});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("\"changes\": [{\"field\": \"question\", \"old\": \"Lunch, or "
                            "\\\"brunch\\\"?\", \"new\": \"Supper?\"}]"),
              std::string::npos)
        << json.out;
    const ProgramRun missing = report({"--history", "99"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("holds no issue 99"), std::string::npos) << missing.err;

    // A record changed by hand: the chain up to it is printed, the break said.
    test_support::Bytes bytes = test_support::readBytes(dir.file("bl_history.dat"));
    // Flipping a bit changes the byte whatever it held. The row with sequence 0 is still expected
    // below, next to status 1 and the message.
    bytes[200] ^= 1;
    test_support::writeBytes(dir.file("bl_history.dat"), bytes);
    const ProgramRun broken = report({"--history"});
    EXPECT_EQ(broken.status, 1);
    EXPECT_NE(broken.err.find("bl_history.dat: the chain breaks at byte"), std::string::npos)
        << broken.err;
    EXPECT_NE(broken.out.find("\n0,"), std::string::npos) << broken.out;
}

TEST_F(Blreport, ReadsAndWritesNothingElse) {
    // Takes every file's name and bytes, sorted because a directory is listed in no fixed order. A
    // file added, removed or altered makes two snapshots differ.
    const auto snapshot = [&] {
        std::vector<std::pair<std::string, test_support::Bytes>> files;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            files.emplace_back(entry.path().filename(), test_support::readBytes(entry.path()));
        std::sort(files.begin(), files.end());
        return files;
    };
    const auto before = snapshot();
    // A workstation shows the issue meanwhile: the report does not wait for it.
    store::ElectFile elect;
    elect.openElectFile(dir.electPath());
    // The lock must stay in scope until the loop is done: a report that waited for it would hang
    // here, as this test lets go only at its end.
    const store::RecordLock shown = elect.tryVisitLock(yesNo);
    ASSERT_TRUE(shown.held());
    // One run for each form of output, all while the lock is held.
    for (const auto& options : std::vector<std::vector<std::string>>{
             {}, {"--json"}, {"--tally", std::to_string(yesNo)}, {"--history"}})
        EXPECT_EQ(report(options).status, 0);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Blreport, DamageIsSaidAndWhatCouldBeReadIsPrinted) {
    // The second issue's list link points past the file, and the names file
    // is gone: the first issue is still reported, its people by number.
    test_support::Bytes elect = test_support::readBytes(dir.electPath());
    // The 500 goes into the record of the first issue itself, whose own row is still expected
    // below.
    elect_test::setU16At(elect, elect_test::at(yesNo, 2), 500);
    test_support::writeBytes(dir.electPath(), elect);
    std::filesystem::remove(dir.file("bl_names.dat"));

    const ProgramRun run = report({});
    // Damage gives status 1 even though rows are printed, so a caller cannot take the partial
    // report for a whole one.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("blreport: bl_elects.dat: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("blreport: the account names: "), std::string::npos) << run.err;
    // With the names gone, Ada appears as "account #0".
    EXPECT_NE(run.out.find("\n" + std::to_string(yesNo) + ",Category 0,account #0,"),
              std::string::npos)
        << run.out;
    // Looking for the missing names file must not create an empty one.
    EXPECT_FALSE(std::filesystem::exists(dir.file("bl_names.dat")));

    std::filesystem::remove(dir.electPath());
    const ProgramRun nothing = report({"--json"});
    EXPECT_EQ(nothing.status, 1);
    // Without the issues file there is nothing to give, and standard output stays empty instead of
    // holding an empty JSON document.
    EXPECT_EQ(nothing.out, "");
    EXPECT_NE(nothing.err.find("bl_elects.dat"), std::string::npos) << nothing.err;
}

TEST_F(Blreport, WrongCommandLines) {
    // The cases cover a missing directory or number, 0 and a word as issue number, an option given
    // twice, two kinds of report at once, and an operand too many. Status 2 shows that the command
    // line was refused; a directory without readable data would give 1.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{},
                                               {"--tally"},
                                               {"--tally", "0", "d"},
                                               {"--tally", "x", "d"},
                                               {"--json", "--json", "d"},
                                               {"--history", "--tally", "1", "d"},
                                               {"--history", "1", "2", "d"},
                                               {"-x", "d"},
                                               {"a", "b"}}) {
        const ProgramRun run = runProgram(BLREPORT_BIN, args);
        EXPECT_EQ(run.status, 2) << testing::PrintToString(args);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err; // one line
    }
}

} // namespace

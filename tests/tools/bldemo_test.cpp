// The demo directory, made by the real bldemo: sound, and holding what a
// newcomer should see (every state of an issue, the kinds, pending notes),
// in a directory made when missing and never over one that holds data; and
// its command line.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/version.h"
#include "store/data_paths.h"
#include "store/elect_check.h"
#include "store/names_file.h"
#include "store/password_hash.h"
#include "tests/support/file_bytes.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_dir.h"

namespace {

using test_support::ProgramRun;
using test_support::runProgram;

// The directory is judged three ways: by blcheck run as a program, by the store's own reader and
// checker, and by opening the names file. A demo that exits with 0 but writes something unusable
// fails at one of them. The first status is an ASSERT because nothing later means anything without
// a made directory.
TEST(Bldemo, MakesASoundDirectoryWithIssuesInEveryState) {
    test_support::ScratchDir dir;
    const ProgramRun demo = runProgram(BLDEMO_BIN, {dir.path()});
    ASSERT_EQ(demo.status, 0) << demo.err;
    // The account line gives the number, the name and the password. The number, padded to width,
    // and the spaces between columns are part of the match.
    EXPECT_NE(demo.out.find("  0  Ada Admin      ada"), std::string::npos) << demo.out;

    const ProgramRun check = runProgram(BLCHECK_BIN, {dir.path()});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_TRUE(check.out.ends_with(": sound\n")) << check.out;

    const store::DataPaths paths = store::DataPaths::fromDataDir(dir.path());
    const store::DataSnapshot snapshot = store::readDataFiles(paths.electsPath, paths.catsPath);
    const store::CheckResult result = store::checkDataFiles(snapshot);
    EXPECT_EQ(snapshot.categories.size(), 4u);
    // What is found goes in as words and duplicates fall together, so the number of issues in the
    // demo may change freely as long as the same features occur.
    std::set<std::string> seen;
    // Active and settled issues stand in two separate lists of record numbers; walking one alone
    // would miss some of the states expected below.
    for (const auto* list : {&result.activeIssues, &result.settledIssues}) {
        for (const std::uint16_t n : *list) {
            const store::IssueRecord& issue = snapshot.records[n].issue();
            seen.insert("state " + std::to_string(store::issueState(issue)));
            // The verdict is looked at only once an issue is settled, so whatever an open issue
            // holds in that field cannot add a word to the set.
            if (store::isSettled(issue)) seen.insert("verdict " + std::to_string(issue.verdict));
            if (issue.flags & store::flagPrivate) seen.insert("private");
            if (issue.flags & store::flagSecret) seen.insert("secret");
            if (issue.kind == store::kindSelection && issue.castCount > 0)
                seen.insert("selection with votes");
            // The label is fixed text: a change of inlineEntries moves the condition but leaves
            // the 8 here and in the expected set.
            if (issue.entryCount > store::inlineEntries) seen.insert("more than 8 entries");
            const auto entries = store::snapshotEntries(snapshot, n);
            // An entry of value 0 is an invitation not yet answered; one such voter is enough.
            if (std::any_of(entries.begin(), entries.end(),
                            [](const store::VoterEntry& e) { return e.value == 0; }))
                seen.insert("pending invitation");
        }
    }
    // The comparison is exact both ways: a feature that is gone fails, and so does an extra one,
    // such as an issue in state 1.
    EXPECT_EQ(seen, (std::set<std::string>{"state 0", "state 2", "state 3", "state 4", "verdict 1",
                                           "verdict 2", "verdict 3", "private", "secret",
                                           "selection with votes", "more than 8 entries",
                                           "pending invitation"}));

    const test_support::Bytes notes = test_support::readBytes(paths.notePath);
    // Zero is also a multiple of 19, and the loop would then run no times, so an empty file has to
    // be refused here.
    EXPECT_GT(notes.size(), 0u);
    EXPECT_EQ(notes.size() % 19, 0u);
    // Notes are 19 bytes each with the code at offset 16: a file of 38 bytes holds two, with codes
    // at 16 and 35.
    for (std::size_t code = 16; code < notes.size(); code += 19)
        EXPECT_NE(notes[code], 'D'); // every note still to be shown

    // The passwords printed are the ones the log-in checks.
    store::NamesFile names;
    names.openNamesFile(paths.namesPath);
    EXPECT_EQ(names.accountCount(), 11);
    // Accounts count from 0, so number 3 is the fourth one printed.
    EXPECT_TRUE(store::passwordMatches(names.readAccount(3).value(), "dan"));
    EXPECT_EQ(names.readAccount(3)->nameText(), "Dan Member");
}

TEST(Bldemo, HelpVersionAndWrongCommandLines) {
    test_support::ScratchDir dir;
    const std::string usage = "Usage:  bldemo DATADIR\n";
    // Asked-for help goes to standard output with status 0; the same usage text after a mistake
    // goes to standard error with status 2. An unknown option gets a line of its own that names
    // it.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out; // how standard output begins
        std::string err; // standard error whole
    } cases[] = {
        {{"--help"}, 0, usage, ""},
        {{dir.path(), "--version"}, 0, "bldemo " + std::string(platform::systemVersion) + "\n", ""},
        {{"-x", dir.path()},
         2,
         "",
         "bldemo: unknown option '-x' (bldemo --help lists the options)\n"},
        {{}, 2, "", usage},
        {{""}, 2, "", usage},
        {{dir.path(), dir.path()}, 2, "", usage},
    };
    for (const auto& c : cases) {
        const ProgramRun run = runProgram(BLDEMO_BIN, c.args);
        const std::string what = testing::PrintToString(c.args);
        EXPECT_EQ(run.status, c.status) << what;
        EXPECT_TRUE(run.out.starts_with(c.out)) << what << run.out;
        // Any text starts with an empty string, so the check above proves nothing for these cases
        // and silence needs its own comparison.
        if (c.out.empty()) {
            EXPECT_EQ(run.out, "") << what;
        }
        EXPECT_EQ(run.err, c.err) << what;
    }
    // All the runs share one directory, so a single count at the end shows that none of them wrote
    // there, not even those given its path beside an option or twice.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 0);
}

// Any one data file of a group, even the journal alone or a link to
// nowhere, keeps the demo out, and nothing in the directory changes.
TEST(Bldemo, LeavesADirectoryThatHoldsDataAlone) {
    for (const char* name : {"bl_setup.dat", "bl_names.dat", "bl_elects.dat", "bl_elects.jnl",
                             "bl_cats.dat", "bl_note.dat"}) {
        // Each name is tried as a file of two bytes and as a link whose target "gone" is never
        // made. A test for existence that follows links would report such a link as absent.
        for (const bool link : {false, true}) {
            test_support::ScratchDir dir;
            if (link)
                std::filesystem::create_symlink(dir.file("gone"), dir.file(name));
            else
                test_support::writeBytes(dir.file(name), {0, 0});
            const ProgramRun demo = runProgram(BLDEMO_BIN, {dir.path()});
            EXPECT_EQ(demo.status, 1) << name;
            EXPECT_EQ(demo.err, "bldemo: " + dir.path() + " already holds data files (" + name +
                                    "): give a new directory or one without them\n");
            EXPECT_EQ(demo.out, "") << name;
            // The one entry is the file or link put there. Writing through the link would create
            // "gone" and make the count 2.
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
                << name;
            // A dangling link has no bytes to read back; the count above covers it.
            if (!link) {
                EXPECT_EQ(test_support::readBytes(dir.file(name)), (test_support::Bytes{0, 0}));
            }
        }
    }
}

// A missing directory is made (with its parents); a path that is not a
// directory is refused with its reason.
TEST(Bldemo, MakesAMissingDirectoryAndRefusesAFile) {
    test_support::ScratchDir dir;
    // Neither "group" nor "vote" exists yet, so two levels have to be made.
    const ProgramRun made = runProgram(BLDEMO_BIN, {dir.file("group/vote")});
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("group/vote/bl_elects.dat")));

    test_support::writeBytes(dir.file("plain"), {1});
    const ProgramRun file = runProgram(BLDEMO_BIN, {dir.file("plain")});
    EXPECT_EQ(file.status, 1);
    EXPECT_EQ(file.err, "bldemo: " + dir.file("plain") + ": not a directory\n");
    // Here the parent is a plain file, so making the directory fails; the system's reason follows
    // the last colon and is left out of the comparison.
    const ProgramRun under = runProgram(BLDEMO_BIN, {dir.file("plain/vote")});
    EXPECT_EQ(under.status, 1);
    EXPECT_TRUE(under.err.starts_with("bldemo: " + dir.file("plain/vote") +
                                      ": cannot make the directory: "))
        << under.err;
    EXPECT_EQ(test_support::readBytes(dir.file("plain")), (test_support::Bytes{1}));
}

// The accounts' passwords are printed once: output that cannot be written
// (a full disk) fails the run.
TEST(Bldemo, FailsWhenTheAccountsCannotBeWritten) {
    test_support::ScratchDir dir;
    // The shell is there for the redirection: on /dev/full every write fails as on a full disk.
    // The shell's status is that of bldemo, its last command.
    const ProgramRun full = runProgram("/bin/sh", {"-c", std::string("'") + BLDEMO_BIN + "' '" +
                                                             dir.file("vote") + "' >/dev/full"});
    EXPECT_EQ(full.status, 1);
    EXPECT_TRUE(full.err.starts_with("bldemo: cannot write the accounts: ")) << full.err;
}

} // namespace

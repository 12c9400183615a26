// The demo directory, made by the real bldemo: sound, and holding what a
// newcomer should see (every state of an issue, the kinds, pending notes),
// and never made over a directory that holds data.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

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

TEST(Bldemo, MakesASoundDirectoryWithIssuesInEveryState) {
    test_support::ScratchDir dir;
    const ProgramRun demo = runProgram(BLDEMO_BIN, {dir.path()});
    ASSERT_EQ(demo.status, 0) << demo.err;
    EXPECT_NE(demo.out.find("  0  Ada Admin      ada"), std::string::npos) << demo.out;

    const ProgramRun check = runProgram(BLCHECK_BIN, {dir.path()});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_TRUE(check.out.ends_with(": sound\n")) << check.out;

    const store::DataPaths paths = store::DataPaths::fromDataDir(dir.path());
    const store::DataSnapshot snapshot = store::readDataFiles(paths.electsPath, paths.catsPath);
    const store::CheckResult result = store::checkDataFiles(snapshot);
    EXPECT_EQ(snapshot.categories.size(), 4u);
    std::set<std::string> seen;
    for (const auto* list : {&result.activeIssues, &result.settledIssues}) {
        for (const std::uint16_t n : *list) {
            const store::IssueRecord& issue = snapshot.records[n].issue();
            seen.insert("state " + std::to_string(store::issueState(issue)));
            if (store::isSettled(issue)) seen.insert("verdict " + std::to_string(issue.verdict));
            if (issue.flags & store::flagPrivate) seen.insert("private");
            if (issue.flags & store::flagSecret) seen.insert("secret");
            if (issue.kind == store::kindSelection && issue.castCount > 0)
                seen.insert("selection with votes");
            if (issue.entryCount > store::inlineEntries) seen.insert("more than 8 entries");
            const auto entries = store::snapshotEntries(snapshot, n);
            if (std::any_of(entries.begin(), entries.end(),
                            [](const store::VoterEntry& e) { return e.value == 0; }))
                seen.insert("pending invitation");
        }
    }
    EXPECT_EQ(seen, (std::set<std::string>{"state 0", "state 2", "state 3", "state 4", "verdict 1",
                                           "verdict 2", "verdict 3", "private", "secret",
                                           "selection with votes", "more than 8 entries",
                                           "pending invitation"}));

    const test_support::Bytes notes = test_support::readBytes(paths.notePath);
    EXPECT_GT(notes.size(), 0u);
    EXPECT_EQ(notes.size() % 19, 0u);
    for (std::size_t code = 16; code < notes.size(); code += 19)
        EXPECT_NE(notes[code], 'D'); // every note still to be shown

    // The passwords printed are the ones the log-in checks.
    store::NamesFile names;
    names.openNamesFile(paths.namesPath);
    EXPECT_EQ(names.accountCount(), 11);
    EXPECT_TRUE(store::passwordMatches(names.readAccount(3).value(), "dan"));
    EXPECT_EQ(names.readAccount(3)->nameText(), "Dan Member");
}

TEST(Bldemo, LeavesADirectoryThatHoldsDataAlone) {
    test_support::ScratchDir dir;
    test_support::writeBytes(dir.file("bl_names.dat"), {0, 0});
    const ProgramRun demo = runProgram(BLDEMO_BIN, {dir.path()});
    EXPECT_EQ(demo.status, 1);
    EXPECT_NE(demo.err.find("already holds data files"), std::string::npos) << demo.err;
    EXPECT_EQ(test_support::readBytes(dir.file("bl_names.dat")), (test_support::Bytes{0, 0}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

} // namespace

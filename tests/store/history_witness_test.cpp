/*
 * Remembers outside the data directory how far a history had come when last seen, and tells when
 * it no longer contains that point. The fixture writes a history, calls witnessHistory on it and
 * gets true when the history was cut short or rewritten since the last call. Each call that can
 * write its state leaves a mark of the last record's sequence and hash, so the order of calls
 * within a test matters: each is judged against the one before it.
 */
#include "store/history_witness.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/history_chain.h"
#include "tests/support/scratch_dir.h"

namespace {

using Records = std::vector<std::vector<std::byte>>;

class HistoryWitnessTest : public ::testing::Test {
  protected:
    // The state directory lies inside the scratch directory, so the tests leave the user's own
    // state alone.
    HistoryWitnessTest() { env.values["XDG_STATE_HOME"] = dir.path() + "/state"; }

    // The same number of votes gives the same records again, and a shorter history is the
    // beginning of a longer one: history(5) is history(3) grown by two votes.
    static Records history(int votes) {
        std::vector<store::HistoryEvent> events{test_support::historyStart(7)};
        for (int i = 0; i < votes; ++i)
            events.push_back(
                test_support::historyEvent(store::HistoryKind::vote, store::encodeVote({1, 1, 1})));
        return test_support::chainRecords(events);
    }
    bool witness(const Records& records) {
        test_support::writeRecords(historyPath, records);
        return store::witnessHistory(historyPath, env);
    }
    // The file is named by the history's id in hexadecimal: the 7 given to historyStart, repeated
    // over 16 bytes, makes these 32 digits.
    std::string statePath() const {
        return dir.path() + "/state/ballorum/07070707070707070707070707070707";
    }

    // Must be declared before historyPath, whose initializer asks it for its path; members are
    // initialized in the order of their declaration.
    test_support::ScratchDir dir;
    platform::FakeEnvironment env;
    std::string historyPath = dir.path() + "/bl_history.dat";
};

TEST_F(HistoryWitnessTest, AHistoryCutShortOrRewrittenIsToldOnceAndAGrownOneNever) {
    EXPECT_FALSE(witness(history(3))) << "nothing seen yet";
    EXPECT_FALSE(witness(history(5))) << "grown since";
    EXPECT_FALSE(witness(history(5))) << "unchanged";
    EXPECT_TRUE(witness(history(4))) << "cut short";
    EXPECT_FALSE(witness(history(4))) << "the new end is kept as seen";

    // The second vote rewritten and every later record chained again.
    std::vector<store::HistoryEvent> events{test_support::historyStart(7)};
    // Four votes again, as many as were last seen, with only the second one's voter changed from 1
    // to 2. The length tells nothing here; the hash of the last record does, since each record
    // depends on the one before it.
    for (std::uint16_t i = 0; i < 4; ++i)
        events.push_back(test_support::historyEvent(
            store::HistoryKind::vote,
            store::encodeVote({1, i == 1 ? std::uint16_t{2} : std::uint16_t{1}, 1})));
    EXPECT_TRUE(witness(test_support::chainRecords(events))) << "rewritten and rechained";
    Records flipped = test_support::chainRecords(events);
    // Byte 60 lies in the last record, the one that the mark names. The length stays the same.
    flipped.back()[60] ^= std::byte{1};
    EXPECT_TRUE(witness(flipped)) << "a byte of the record seen changed by hand";
}

TEST_F(HistoryWitnessTest, TheStateLivesInAPrivateDirectoryNamedByTheHistorysId) {
    ASSERT_FALSE(witness(history(2)));
    struct stat info {};
    ASSERT_EQ(::stat((dir.path() + "/state/ballorum").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    const std::optional<store::WitnessMark> mark = store::readWitnessMark(statePath());
    ASSERT_TRUE(mark);
    // The start record has sequence 0, so the second vote has sequence 2.
    EXPECT_EQ(mark->sequence, 2u);
    EXPECT_EQ(mark->hash, store::decodeRecord(history(2)[2])->hash);
}

// A state that cannot be read counts as nothing seen: no alarm is given, and a good mark takes its
// place.
TEST_F(HistoryWitnessTest, ABadOrMissingStateStartsAfresh) {
    for (const char* text :
         {"", "ballorum witness 1 2 98\n", "ballorum witness 1 x 0 00\n", "garbage\n"}) {
        std::filesystem::create_directories(dir.path() + "/state/ballorum");
        std::ofstream(statePath(), std::ios::trunc) << text;
        EXPECT_FALSE(witness(history(1))) << text;
        EXPECT_TRUE(store::readWitnessMark(statePath())) << "kept afresh after " << text;
    }
}

TEST_F(HistoryWitnessTest, WithoutAStateDirectoryOrAHistoryNothingIsKept) {
    env.values.clear();
    EXPECT_FALSE(witness(history(1))) << "no HOME nor XDG_STATE_HOME";
    env.values["HOME"] = "relative";
    // A relative HOME gives no directory, since its meaning would change with the working
    // directory.
    EXPECT_FALSE(store::witnessDirectory(env));
    env.values["HOME"] = dir.path();
    EXPECT_EQ(store::witnessDirectory(env), dir.path() + "/.local/state/ballorum");
    env.values["XDG_STATE_HOME"] = dir.path() + "/file/under";
    // A plain file stands where a directory would be needed, so the state directory below it
    // cannot be made.
    std::ofstream(dir.path() + "/file") << "x";
    EXPECT_FALSE(witness(history(1))) << "unwritable: silently no witness";
    env.values["XDG_STATE_HOME"] = dir.path() + "/state";
    std::filesystem::remove(historyPath);
    EXPECT_FALSE(store::witnessHistory(historyPath, env));
    // The state directory could have been made this time, but without a history there was nothing
    // to keep in it.
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/state"));
}

} // namespace

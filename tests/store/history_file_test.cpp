// The history as the data files write it: one chain, every change recorded
// with who made it, a hand edit anywhere breaking the chain, a record cut
// short by a lost machine cut off before the next is appended.

#include <gtest/gtest.h>

#include <cstring>

#include "elect_test_support.h"
#include "store/history_file.h"
#include "store/names_file.h"
#include "tests/support/history_chain.h"

namespace {

using namespace elect_test;

// Copies the test support's bytes into the std::byte form that the chain reader takes.
std::vector<std::byte> bytesOf(const Bytes& raw) {
    std::vector<std::byte> bytes(raw.size());
    std::memcpy(bytes.data(), raw.data(), raw.size());
    return bytes;
}

// Reads the chain from the file on disk and not through the open store, so a test sees what was
// really written, even while its ElectFile is still open.
store::HistoryRead historyOf(const DataDir& dir) {
    return store::readHistoryChain(bytesOf(readBytes(dir.file("bl_history.dat"))));
}

// Fits entries on accounts, categories and issues, whose bodies hold a subject and its changes;
// start and vote bodies have decoders of their own.
std::vector<store::FieldChange> changesOf(const store::HistoryEntry& entry) {
    return store::decodeSubjectChanges(entry.event.body).value().changes;
}

// The names file and the elect file lie in one directory and append to the same bl_history.dat.
// Entries 0 to 3 come from the names file and 4 to 7 from the elect file, in the order of the
// calls.
TEST(HistoryFile, EveryChangeOfTheNamesAndElectFilesIsOneLinkOfTheChain) {
    DataDir dir;
    store::NamesFile names;
    names.openNamesFile(dir.file("bl_names.dat"));
    store::AccountRecord account;
    account.setName("Ann");
    account.privileges = 0x0003;
    ASSERT_TRUE(names.appendAccount(account).done());
    // Account 0 is the one just appended. Later changes through this file are recorded as its
    // doing; the elect file below is told its actor separately.
    names.setHistoryActor(0);
    // One update that touches both privileges and password gives two records, the privileges
    // first.
    ASSERT_EQ(names.updateAccount(0,
                                  [](store::AccountRecord& a) {
                                      a.privileges = 0x00FF;
                                      a.passwordLength = 4;
                                      a.password[0] = 7;
                                  }),
              store::Outcome::done);
    store::ElectFile elect;
    elect.openElectFile(dir.electPath());
    elect.setHistoryActor(0);
    makeCategories(elect, dir, 1);
    const std::uint16_t n = newIssue(elect, 0, "Paint the hall?");
    ASSERT_TRUE(elect.addVoterEntry(n, 1, 0));
    ASSERT_TRUE(
        elect.updateIssue(n, [](store::IssueRecord& i) { store::setIssueText(i, "Red?"); }));

    const store::HistoryRead read = historyOf(dir);
    // brokenAt holds a value only where the chain breaks, so an empty one means that each link was
    // good to the end.
    ASSERT_FALSE(read.brokenAt);
    using K = store::HistoryKind;
    std::vector<K> kinds;
    for (const store::HistoryEntry& entry : read.entries)
        kinds.push_back(entry.event.kind);
    EXPECT_EQ(kinds,
              (std::vector<K>{K::start, K::accountCreated, K::privilegesChanged, K::passwordChanged,
                              K::categoryCreated, K::issueCreated, K::vote, K::issueEdited}));
    // The directory was empty when the first change was recorded, so the history covers all its
    // data.
    EXPECT_FALSE(store::decodeStart(read.entries[0].event.body).value().hadData);
    // Privileges are recorded as four hexadecimal digits, the old value before the new.
    EXPECT_EQ(changesOf(read.entries[2]),
              (std::vector<store::FieldChange>{{store::HistoryField::privileges, "0003", "00FF"}}));
    EXPECT_TRUE(changesOf(read.entries[3]).empty()) << "a password change holds no password";
    EXPECT_EQ(read.entries[4].event.account, 0);
    EXPECT_EQ(store::decodeSubjectChanges(read.entries[4].event.body).value().subject, 0);
    // A creation is recorded as a change from an empty old text.
    EXPECT_EQ(
        changesOf(read.entries[4]),
        (std::vector<store::FieldChange>{{store::HistoryField::categoryName, "", "Category 0"}}));
    const store::VoteBody vote = store::decodeVote(read.entries[6].event.body).value();
    EXPECT_EQ(vote.issue, n);
    EXPECT_EQ(vote.account, 0);
    EXPECT_EQ(vote.value, 1);
    // Records follow each other without a gap, so the difference of two offsets is the length of
    // the earlier record.
    EXPECT_EQ(read.entries[7].offset - read.entries[6].offset, 98u) << "a vote's record";
    EXPECT_EQ(changesOf(read.entries[7]),
              (std::vector<store::FieldChange>{
                  {store::HistoryField::question, "Paint the hall?", "Red?"}}));
}

// With no workstation's actor set (the tools, the demo), a vote is
// recorded as its voter's doing and an invitation as the author's.
TEST(HistoryFile, WithoutAnActorAVoteIsTheVotersAndAnInvitationTheAuthors) {
    // No setHistoryActor call is made here, which is what the test is about.
    DataDir dir;
    store::ElectFile elect;
    elect.openElectFile(dir.electPath());
    makeCategories(elect, dir, 1);
    store::IssueRecord draft = draftIssue(0, "Paint the hall?", store::kindYesNo);
    // Author 4 and voter 7 differ, so the entries show which of the two was recorded as the actor.
    draft.author = 4;
    const std::uint16_t n = elect.linkNewIssue(draft).issueNumber;
    ASSERT_TRUE(elect.addVoterEntry(n, 0, 7)); // account 7 invited
    ASSERT_TRUE(elect.addVoterEntry(n, 1, 7)); // and voting
    const store::HistoryRead read = historyOf(dir);
    // Without this check, size() - 2 would wrap around to a huge index in a history of fewer than
    // two entries.
    ASSERT_GE(read.entries.size(), 2u);
    const store::HistoryEntry& invitation = read.entries[read.entries.size() - 2];
    const store::HistoryEntry& vote = read.entries.back();
    // The event's account is who acted, the body's account whom the entry concerns: author 4
    // invited account 7. For the vote both are 7.
    EXPECT_EQ(invitation.event.account, 4);
    EXPECT_EQ(store::decodeVote(invitation.event.body).value().account, 7);
    EXPECT_EQ(vote.event.account, 7);
}

// The next record links to the last whether that is short (a vote's) or
// longer than the bytes first read from the end for it (an edit's).
TEST(HistoryFile, EachRecordLinksToTheLastWhateverItsLength) {
    DataDir dir;
    store::ElectFile elect;
    elect.openElectFile(dir.electPath());
    makeCategories(elect, dir, 1);
    // The longest question allowed, replaced below by another as long. The edit's record holds the
    // old and the new text, which takes it past 256 bytes.
    const std::uint16_t n = newIssue(elect, 0, std::string(store::maxIssueText, 'a'));
    ASSERT_TRUE(elect.addVoterEntry(n, 1, 0));
    ASSERT_TRUE(elect.updateIssue(n, [](store::IssueRecord& i) {
        store::setIssueText(i, std::string(store::maxIssueText, 'b'));
    }));
    // This vote must link to the long edit record before it, and the next one to this short vote
    // record.
    ASSERT_TRUE(elect.addVoterEntry(n, 1, 1));
    ASSERT_TRUE(elect.addVoterEntry(n, 1, 2));
    const store::HistoryRead read = historyOf(dir);
    EXPECT_FALSE(read.brokenAt);
    ASSERT_EQ(read.entries.size(), 7u); // start, category, issue, vote, edit, 2 votes
    // Entry 4 is the edit, and the offset of the vote after it, entry 5, marks its end.
    EXPECT_GT(read.entries[5].offset - read.entries[4].offset, 256u) << "the edit's record";
}

// The chain is read up to the damage: what stands before the changed record is still given, and
// nothing from there on.
TEST(HistoryFile, AByteChangedByHandBreaksTheChainAtItsRecord) {
    DataDir dir;
    store::ElectFile elect;
    elect.openElectFile(dir.electPath());
    makeCategories(elect, dir, 1);
    const std::uint16_t n = newIssue(elect, 0);
    for (std::uint16_t a = 0; a < 3; ++a)
        ASSERT_TRUE(elect.addVoterEntry(n, 1, a));
    const store::HistoryRead whole = historyOf(dir);
    // Start, category, issue and three votes.
    ASSERT_EQ(whole.entries.size(), 6u);
    Bytes raw = readBytes(dir.file("bl_history.dat"));
    // Entry 3 is the first vote, with three records before it and two after it.
    const std::uint64_t third = whole.entries[3].offset;
    for (const std::size_t at :
         {std::size_t{4}, std::size_t{8}, std::size_t{50}, std::size_t{60}}) {
        SCOPED_TRACE(at); // its sequence, its link, its tag, its vote
        // Each round damages a fresh copy, so one byte at a time is wrong.
        Bytes edited = raw;
        // Flipping one bit always changes the byte, whatever it held.
        edited[third + at] ^= 1;
        const store::HistoryRead read = store::readHistoryChain(bytesOf(edited));
        EXPECT_EQ(read.brokenAt, third);
        EXPECT_EQ(read.entries.size(), 3u);
    }
}

TEST(HistoryFile, ARecordCutShortIsCutOffBeforeTheNextIsAppended) {
    DataDir dir;
    {
        // The block closes the file before its history is altered from outside.
        store::ElectFile elect;
        elect.openElectFile(dir.electPath());
        makeCategories(elect, dir, 1);
        newIssue(elect, 0);
    }
    Bytes raw = readBytes(dir.file("bl_history.dat"));
    const std::size_t whole = raw.size();
    // Forty bytes are fewer than the 98 of a vote's record, so they stand for an append that did
    // not finish.
    raw.resize(whole + 40, 0x5A); // a record cut short
    writeBytes(dir.file("bl_history.dat"), raw);
    store::ElectFile elect;
    elect.openElectFile(dir.electPath());
    ASSERT_TRUE(elect.addVoterEntry(1, 1, 4));
    const store::HistoryRead read = historyOf(dir);
    EXPECT_FALSE(read.brokenAt);
    ASSERT_EQ(read.entries.size(), 4u);
    // The new vote, entry 3 after start, category and issue, begins where the remains began.
    // Appended behind them it would stand at whole + 40, and the chain would break at whole.
    EXPECT_EQ(read.entries[3].offset, whole);
}

// Records of many lengths, more than one read's block of them: each read
// back once, newest first, where the chain read from the front has it.
TEST(HistoryFile, ReadBackwardsGivesEveryRecordNewestFirst) {
    // The texts grow from 0 to 249 characters and then start again, so record ends fall at many
    // different places within the blocks read.
    std::vector<store::HistoryEvent> events{test_support::historyStart()};
    for (std::size_t i = 1; i < 1500; ++i) {
        const std::string text(i % 250, 'x');
        events.push_back(test_support::historyEvent(
            store::HistoryKind::issueEdited,
            store::encodeSubjectChanges({7, {{store::HistoryField::question, "", text}}})));
    }
    DataDir dir;
    const std::string path = dir.file("bl_history.dat");
    test_support::writeRecords(path, test_support::chainRecords(events));
    const store::HistoryRead forward = historyOf(dir);
    // Makes sure that the history is long enough for the walk to need more than one block; a
    // shorter one would leave the joins between blocks untested.
    ASSERT_GT(forward.size, 256u * 1024);
    store::HistoryFile file;
    ASSERT_TRUE(file.openReadOnly(path, platform::SysCalls::real()));
    std::vector<std::pair<std::uint32_t, std::uint64_t>> back;
    // The walk starts from the end of the file. The callback returns true to ask for the next
    // older record.
    file.readBackwards(store::HistoryTail{file.size(), 0, {}}, [&](const store::HistoryEntry& e) {
        back.emplace_back(e.sequence, e.offset);
        return true;
    });
    // The forward read, turned round, is the measure. Comparing sequence and offset together finds
    // a record skipped, given twice or placed wrongly.
    std::vector<std::pair<std::uint32_t, std::uint64_t>> expected;
    for (auto e = forward.entries.rbegin(); e != forward.entries.rend(); ++e)
        expected.emplace_back(e->sequence, e->offset);
    EXPECT_EQ(back, expected);
}

} // namespace

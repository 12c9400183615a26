#include "issues/issue_browse.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "store/note_record.h"
#include "tests/issues/issue_browse_fixture.h"
#include "tests/support/file_bytes.h"
#include "tv/keys.h"

namespace {

using issues_test::IssueBrowseFixture;

class IssueBrowseTest : public IssueBrowseFixture {};

// An in-memory terminal that runs something once, the first time the
// screen shows a text while the program waits: another workstation's
// change made while this one's user is in a dialog.
class MeanwhileScreen : public TTestScreen {
  public:
    MeanwhileScreen(std::string when, std::function<void()> meanwhile)
        : when_(std::move(when)), meanwhile_(std::move(meanwhile)) {}
    bool getEvent(TEvent& event, int timeoutMs) override {
        const std::string now = text();
        if (meanwhile_ && now.find(when_) != std::string::npos)
            std::exchange(meanwhile_, nullptr)();
        if (shown_.empty() || shown_.back() != now) shown_.push_back(now);
        return TTestScreen::getEvent(event, timeoutMs);
    }
    // Whether the screen showed text at any wait.
    bool showed(const std::string& text) const {
        for (const std::string& s : shown_)
            if (s.find(text) != std::string::npos) return true;
        return false;
    }

  private:
    std::string when_;
    std::function<void()> meanwhile_;
    std::vector<std::string> shown_;
};

TEST_F(IssueBrowseTest, EachKindPicksItsIssuesCategoryByCategory) {
    // Account 1 browses at 14:00; the lists hold, by category:
    //   Parks:   a  open by the hours, stored still "not yet open", by 2
    //              (e settled, by 2)
    //   Schools: b  not open until 15:00, by 2, refereed by 1
    //   Roads:   c  ended at 14:00, stored still open, by 1;
    //            d  open, by 3, account 1 invited
    // The open and closed browses go by the hours, not the stored state.
    const int a = storeIssue({.category = parks, .state = store::stateNotOpen});
    const int b = storeIssue({.category = schools,
                              .referee = 1,
                              .state = store::stateNotOpen,
                              .startHour = "2026/03/10-15"});
    const int c = storeIssue({.author = 1, .endHour = "2026/03/10-14"});
    const int d = storeIssue({.author = 3, .referee = 2, .entries = {entry(1, 0)}});
    const auto e = storeIssue({.category = parks});
    settle(e);

    struct Case {
        ScanKind kind;
        std::vector<int> shown;
    };
    const Case cases[] = {
        {ScanKind::all, {a, b, c, d, 0}}, {ScanKind::open, {a, d, 0}}, {ScanKind::closed, {c, 0}},
        {ScanKind::settled, {e, 0}},      {ScanKind::current, {d, 0}}, {ScanKind::yours, {c, 0}},
        {ScanKind::referee, {b, 0}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(shownSequence(k.kind), k.shown) << static_cast<int>(k.kind);
}

TEST_F(IssueBrowseTest, SettledIssuesOfOneCategoryComeInTheOrderOfSettlement) {
    const auto x = storeIssue({});
    const auto y = storeIssue({.category = parks});
    const auto z = storeIssue({});
    settle(z);
    settle(y);
    settle(x);
    EXPECT_EQ(shownSequence(ScanKind::settled, 2), (std::vector<int>{z, x, 0})) << "Roads";
    EXPECT_EQ(shownSequence(ScanKind::settled, 1), (std::vector<int>{y, 0})) << "Parks";
    EXPECT_EQ(shownSequence(ScanKind::settled, 3), (std::vector<int>{0})) << "Schools";
}

TEST_F(IssueBrowseTest, APrivateIssueIsShownToItsPeopleAndItsEntriesOnly) {
    // By 2, refereed by 3; 4 invited, 5 voted nay.
    const int n = storeIssue({.flags = store::flagPrivate, .entries = {entry(4, 0), entry(5, -1)}});
    struct Case {
        std::int16_t account;
        ScanKind kind;
        bool shown;
    };
    const Case cases[] = {
        {0, ScanKind::all, true},     {2, ScanKind::all, true},      {3, ScanKind::all, true},
        {4, ScanKind::all, true},     {5, ScanKind::all, true},      {6, ScanKind::all, false},
        {6, ScanKind::open, false},   {2, ScanKind::current, false}, {3, ScanKind::current, false},
        {4, ScanKind::current, true}, {0, ScanKind::current, false}, {2, ScanKind::yours, true},
        {3, ScanKind::referee, true}, {6, ScanKind::referee, false},
    };
    for (const Case& c : cases) {
        ws->currentUser = CurrentUser{c.account, "", 0};
        const std::vector<int> expected = c.shown ? std::vector<int>{n, 0} : std::vector<int>{0};
        EXPECT_EQ(shownSequence(c.kind), expected)
            << "account " << c.account << ", kind " << static_cast<int>(c.kind);
    }
    // Public, the same issue is everybody's.
    ws->currentUser = CurrentUser{6, "", 0};
    const int open = storeIssue({.category = parks});
    EXPECT_EQ(shownSequence(ScanKind::all), (std::vector<int>{open, 0}));
}

TEST_F(IssueBrowseTest, TheEndMessageComesOnceAfterTheLastCategory) {
    storeIssue({.category = parks, .state = store::stateClosed, .endHour = "2026/03/10-14"});
    // All categories, Next on the one issue, OK on the message: done.
    screen.key(kbEnter).key(kbEnter).key(kbEnter);
    browse(ScanKind::all);
    EXPECT_EQ(screen.pending(), 0U);

    // No issue of the kind anywhere: the message alone, once.
    screen.key(kbEnter).key(kbEnter);
    browse(ScanKind::open);
    EXPECT_EQ(screen.pending(), 0U);

    // Cancelling the category choice ends it without a message.
    screen.key(kbEsc);
    browse(ScanKind::all);
    EXPECT_EQ(screen.pending(), 0U);
    EXPECT_FALSE(showsEnd());
}

TEST_F(IssueBrowseTest, EscEndsTheBrowseAtOnceWithTheIssueReleased) {
    const std::uint16_t first = storeIssue({.category = parks});
    storeIssue({});
    screen.key(kbEnter).key(kbEsc);
    browse(ScanKind::all);
    EXPECT_EQ(screen.pending(), 0U);
    EXPECT_FALSE(showsEnd());

    auto other = makeWorkstation();
    logInFiles(*other);
    EXPECT_TRUE(other->elect.tryVisitLock(first).held()) << "no mark left behind";
}

TEST_F(IssueBrowseTest, TallyShowsTheSameIssueAgainWithTheSameCounts) {
    const int n = storeIssue({.entries = {entry(2, 1), entry(3, -1)}});
    const int after = storeIssue({});
    // Tally, OK on it, then the same issue; Next goes on.
    screen.key(kbEnter).key(kbAltT).key(kbEnter);
    runUntilInputEnds([&] { browse(ScanKind::all); });
    EXPECT_EQ(shownIssue(), n);
    EXPECT_TRUE(shows("1 aye have been cast, and 1 nay."));
    screen.key(kbEnter).key(kbAltT).key(kbEnter).key(kbEnter);
    runUntilInputEnds([&] { browse(ScanKind::all); });
    EXPECT_EQ(shownIssue(), after);
}

TEST_F(IssueBrowseTest, AnIssueOfMoreThan72EntriesIsWalkedWhole) {
    // Private: account 1 sees it only through its entry, the 73rd, which
    // lies in the second extension.
    std::vector<store::VoterEntry> entries;
    for (int i = 0; i < 72; ++i)
        entries.push_back(entry(100 + i, 1));
    entries.push_back(entry(1, 1));
    const int n = storeIssue({.flags = store::flagPrivate, .entries = entries});

    screen.key(kbEnter);
    runUntilInputEnds([&] { browse(ScanKind::all); });
    EXPECT_EQ(shownIssue(), n) << "the window shows the issue walked";
    EXPECT_TRUE(shows("73 ayes have been cast, and 0 nays."));
    EXPECT_TRUE(shows("You have voted `Aye'."));

    // The tally lists every entry, the last one the account's.
    screen.key(kbEnter).key(kbAltT).key(kbEnd);
    runUntilInputEnds([&] { browse(ScanKind::all); });
    EXPECT_TRUE(shows(" 72 account #171             1"));
    EXPECT_TRUE(shows(" 73 Joan Smith               1"));
}

TEST_F(IssueBrowseTest, AVoteIsRecordedAndTheNextIssueFollows) {
    const std::uint16_t n = storeIssue({.state = store::stateNotOpen});
    const int after = storeIssue({});
    // Yes, Next: the next issue is shown.
    screen.key(kbEnter).key(kbDown).key(kbEnter);
    runUntilInputEnds([&] { browse(ScanKind::all); });
    EXPECT_EQ(shownIssue(), after);
    const store::IssueRecord voted = stored(n);
    EXPECT_EQ(voted.entryCount, 1);
    EXPECT_EQ(voted.entries[0].account, 1);
    EXPECT_EQ(voted.entries[0].value, 1);
    EXPECT_EQ(voted.castCount, 1);
    EXPECT_EQ(store::issueState(voted), store::stateOpen) << "the hour's state goes with the vote";

    // Browsed again, the vote is shown and no second one offered.
    screen.key(kbEnter);
    runUntilInputEnds([&] { browse(ScanKind::all); });
    EXPECT_TRUE(shows("You have voted `Aye'."));
    EXPECT_FALSE(shows("( ) Yes"));
}

TEST_F(IssueBrowseTest, AccountZeroSettlesWithEachChoiceAsReferee) {
    ws->currentUser = CurrentUser{0, "Program Manager", 0};
    const std::uint16_t skipped = storeIssue({});
    const std::uint16_t ayes = storeIssue({.category = parks});
    const std::uint16_t nays = storeIssue({});
    const std::uint16_t canceled = storeIssue({.category = schools, .referee = 2});
    const std::uint16_t chosen = storeIssue({.kind = store::kindSelection});
    // Parks: Yes. Schools: Cancel. Roads: Skip, No, then Yes with outcome 2.
    screen.key(kbEnter);
    screen.key(kbDown).key(kbEnter);
    screen.key(kbDown).key(kbDown).key(kbDown).key(kbEnter);
    screen.key(kbEnter);
    screen.key(kbDown).key(kbDown).key(kbEnter);
    screen.key(kbDown).key(kbDown).key(kbTab).key(kbDown).key(kbEnter);
    screen.key(kbEnter); // the end message
    browse(ScanKind::referee);
    EXPECT_EQ(screen.pending(), 0U);

    const store::ElectHeader h = header();
    EXPECT_EQ(h.listHead[roads], skipped);
    EXPECT_EQ(h.listTail[roads], skipped);
    EXPECT_EQ(h.listHead[parks], 0);
    EXPECT_EQ(h.listHead[schools], 0);
    EXPECT_EQ(h.activeCount, 1);
    EXPECT_EQ(ws->issueCountText, "1");
    const store::CheckResult result = check();
    EXPECT_TRUE(result.sound()) << result.summary();
    EXPECT_EQ(result.settledIssues, (std::vector<std::uint16_t>{ayes, canceled, nays, chosen}));
    EXPECT_EQ(stored(skipped).verdict, 0);
    EXPECT_EQ(stored(ayes).verdict, store::verdictAyes);
    EXPECT_EQ(stored(nays).verdict, store::verdictNays);
    EXPECT_EQ(stored(canceled).verdict, store::verdictCanceled);
    EXPECT_EQ(stored(chosen).verdict, store::verdictAyes);
    EXPECT_EQ(stored(chosen).winningOutcome, 2);
}

TEST_F(IssueBrowseTest, TheRefereesEditGoesOntoTheIssueAsItIsThenAndItIsShownAgain) {
    ws->currentUser = CurrentUser{3, "Ada Lovelace", 0};
    const std::uint16_t n = storeIssue({.entries = {entry(2, 1)}});
    auto other = makeWorkstation();
    logInFiles(*other);
    // While the referee is in the form, another workstation's vote comes.
    MeanwhileScreen meanwhile("Create an Issue", [&] {
        ASSERT_TRUE(
            other->elect
                .addVoterEntry(n, -1, 1,
                               [](store::IssueRecord& fresh) { store::countVote(fresh, -1); })
                .done());
    });
    TApplication referees{meanwhile, test_support::defaultCreators()};
    // All categories, Edit, a new beginning of the question, OK, the
    // referee kept (OK on the list), then the issue again.
    meanwhile.key(kbEnter).key(kbAltE).text("Now: ").key(kbAltO).key(kbEnter);
    test_support::runScripted([&] { browseIssues(referees, *ws, ScanKind::referee); });
    EXPECT_NE(meanwhile.text().find("Now: Shall we pave Mill Lane?"), std::string::npos)
        << meanwhile.text();

    const store::IssueRecord edited = stored(n);
    EXPECT_EQ(store::issueText(edited), "Now: Shall we pave Mill Lane?");
    EXPECT_EQ(edited.referee, 3);
    EXPECT_EQ(edited.entryCount, 2) << "the vote cast meanwhile stays";
    EXPECT_EQ(edited.nayCount, 1);
    EXPECT_EQ(edited.castCount, 1);
    EXPECT_TRUE(check().sound());
}

// A closed issue whose end hour the referee moves later is stored open
// again, and the Open browse, the window and the vote then agree on it.
TEST_F(IssueBrowseTest, AnEditThatMovesTheEndHourLaterOpensAClosedIssueAgain) {
    ws->currentUser = CurrentUser{3, "Ada Lovelace", 0};
    const std::uint16_t n = storeIssue({.state = store::stateClosed, .endHour = "2026/03/10-12"});
    // All categories, Edit, the end hour at 18:00, OK, the referee kept.
    screen.key(kbEnter).key(kbAltE).key(kbTab).key(kbTab).key(kbTab).key(kbTab);
    screen.text("2026/03/10-18").key(kbAltO).key(kbEnter);
    runUntilInputEnds([&] { browse(ScanKind::referee); });
    EXPECT_EQ(store::issueState(stored(n)), store::stateOpen);

    // A voter's Open browse shows it open, and the vote is taken.
    ws->currentUser = CurrentUser{1, "Joan Smith", 0};
    screen.key(kbEnter);
    runUntilInputEnds([&] { browse(ScanKind::open); });
    EXPECT_SCREEN_AT(screen, windowArea(3, 20), R"(
║   Votes may be cast from 10:00 2026/03/10 to 18:00 2026/03/10.             ║
║   The issue will be settled on 20:00 2026/03/10 by Ada Lovelace.           ║
║   Votes are to be cast in support of or against the following outcome:     ║
║  ┌────────────────────────────────────────────────────────────┐            ║
║  │Shall we pave Mill Lane?                                    │            ║
║  │                                                            │            ║
║  │                                                            │            ║
║  │                                                            │    Next  ▄ ║
║  └────────────────────────────────────────────────────────────┘   ▀▀▀▀▀▀▀▀ ║
║                                                                            ║
║   0 ayes have been cast, and 0 nays.                                       ║
║                                                                            ║
║                                                                   Vote     ║
║                                                               (•) Skip     ║
║                                                               ( ) Yes      ║
║                                                               ( ) No       ║
║                                                               ( ) Cancel   ║)");
    screen.key(kbEnter).key(kbDown).key(kbEnter);
    runUntilInputEnds([&] { browse(ScanKind::open); });
    const store::IssueRecord voted = stored(n);
    EXPECT_EQ(voted.castCount, 1);
    EXPECT_EQ(store::issueState(voted), store::stateOpen);
}

TEST_F(IssueBrowseTest, ABrokenChainOfEntriesIsToldAndTheWalkGoesOn) {
    std::vector<store::VoterEntry> entries;
    for (int i = 0; i < 9; ++i)
        entries.push_back(entry(100 + i, 1));
    const std::uint16_t broken = storeIssue({.category = parks, .entries = entries});
    const int after = storeIssue({});
    {
        // firstExtension (offset 6) cut: entry 8 has nowhere to be.
        std::fstream file(ws->paths.electsPath, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(broken * store::electRecordSize + 6);
        file.write("\0\0", 2);
    }
    screen.key(kbEnter);
    runUntilInputEnds([&] { browse(ScanKind::all); });
    EXPECT_EQ(boxText(), "Link Error");
    screen.key(kbEnter).key(kbEnter);
    runUntilInputEnds([&] { browse(ScanKind::all); });
    EXPECT_EQ(shownIssue(), after);
}

TEST_F(IssueBrowseTest, AnEditOfAnIssueSettledMeanwhileIsNotStoredAndTheWalkGoesOn) {
    ws->currentUser = CurrentUser{3, "Ada Lovelace", 0};
    const std::uint16_t n = storeIssue({});
    const int after = storeIssue({});
    auto other = makeWorkstation();
    logInFiles(*other);
    MeanwhileScreen meanwhile("Create an Issue", [&] {
        store::RecordLock mark = other->elect.markVisit(n);
        ASSERT_TRUE(other->elect.settleIssue(n, store::verdictNays, 1).done());
    });
    TApplication referees{meanwhile, test_support::defaultCreators()};
    // Edit, OK, the referee kept, OK on the box: then the next issue.
    meanwhile.key(kbEnter).key(kbAltE).text("Now: ").key(kbAltO).key(kbEnter).key(kbEnter);
    test_support::runScripted([&] { browseIssues(referees, *ws, ScanKind::referee); });
    EXPECT_TRUE(meanwhile.showed("was settled meanwhile at")) << meanwhile.text();
    EXPECT_NE(meanwhile.text().find("#" + std::to_string(after) + " by"), std::string::npos)
        << meanwhile.text();
    EXPECT_EQ(store::issueText(stored(n)), "Shall we pave Mill Lane?");
    EXPECT_EQ(stored(n).verdict, store::verdictNays);
}

TEST_F(IssueBrowseTest, AnEditThatAVoteMeanwhileForbidsIsToldAndNotStored) {
    ws->currentUser = CurrentUser{3, "Ada Lovelace", 0};
    const std::uint16_t n = storeIssue({.entries = {entry(1, 0)}}); // an invitation alone
    auto other = makeWorkstation();
    logInFiles(*other);
    // While the referee is in the form, the invited account votes aye.
    MeanwhileScreen meanwhile("Create an Issue", [&] {
        ASSERT_TRUE(other->elect
                        .addVoterEntry(
                            n, 1, 1, [](store::IssueRecord& fresh) { store::countVote(fresh, 1); })
                        .done());
    });
    TApplication referees{meanwhile, test_support::defaultCreators()};
    // All categories, Edit, Selection, OK, the referee kept, 3 outcomes.
    meanwhile.key(kbEnter).key(kbAltE).key(kbTab).key(kbTab).key(kbDown).key(kbAltO);
    meanwhile.key(kbEnter).text("3").key(kbEnter);
    const store::IssueRecord before = stored(n);
    test_support::runScripted([&] { browseIssues(referees, *ws, ScanKind::referee); });
    EXPECT_SCREEN_AT(meanwhile, messageBoxArea, R"(
╔═[■]═══════════ Error ════════════════╗
║                                      ║
║   The edit was not stored. The type  ║
║  cannot change once votes have been  ║
║                 cast.                ║
║                                      ║
║                 OK    ▄              ║
║               ▀▀▀▀▀▀▀▀▀              ║
╚══════════════════════════════════════╝)");
    const store::IssueRecord after = stored(n);
    EXPECT_EQ(after.kind, store::kindYesNo);
    EXPECT_EQ(after.outcomeCount, before.outcomeCount);
    EXPECT_EQ(after.entries[0].value, 1) << "the vote stays an aye";
    EXPECT_TRUE(check().sound());
}

TEST_F(IssueBrowseTest, ACancelTellsEachVoterOnceAndNoInvitedAccount) {
    ws->currentUser = CurrentUser{3, "Ada Lovelace", 0};
    // Fred Bloggs votes twice, the Program Manager once; Joan Smith is only
    // invited.
    const std::uint16_t n =
        storeIssue({.kind = store::kindSelection,
                    .entries = {entry(1, 0), entry(2, 3), entry(0, 1), entry(2, 4)}});
    const std::uint16_t kept = storeIssue({.entries = {entry(1, 1)}});
    const auto note = [](std::uint16_t account) {
        const store::NoteRecord record =
            store::makeNote("2026/03/10-14", account, store::noteCanceled);
        return std::string(reinterpret_cast<const char*>(&record), sizeof record);
    };
    // All categories; Cancel on the selection issue (its list focused
    // first), then Yes on the yes/no issue.
    screen.key(kbEnter).key(kbTab).key(kbDown).key(kbDown).key(kbDown).key(kbEnter);
    screen.key(kbDown).key(kbEnter).key(kbEnter);
    browse(ScanKind::referee);
    EXPECT_EQ(stored(n).verdict, store::verdictCanceled);
    EXPECT_EQ(stored(kept).verdict, store::verdictAyes);
    EXPECT_EQ(test_support::readText(ws->paths.notePath), note(2) + note(0))
        << "due at once, in the order of the first votes; none for a verdict";

    // A note file that cannot be written: each voter not notified is told,
    // and the cancel stands.
    std::filesystem::remove(ws->paths.notePath);
    std::filesystem::create_directory(ws->paths.notePath);
    const std::uint16_t again = storeIssue({.entries = {entry(1, -1)}});
    screen.key(kbEnter).key(kbDown).key(kbDown).key(kbDown).key(kbEnter);
    runUntilInputEnds([&] { browse(ScanKind::referee); });
    EXPECT_EQ(boxText(), "Joan Smith was not notified: the note file could not be written.");
    EXPECT_EQ(stored(again).verdict, store::verdictCanceled);
}

} // namespace

// Issues / Create and the referee's edit, driven as the user types, checked
// on the screen and on the files byte for byte.

#include "issues/issue_creation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/login.h"
#include "platform/sys_calls.h"
#include "store/note_record.h"
#include "store/outcome_text.h"
#include "store/privileges.h"
#include "tests/issues/issue_window_fixture.h"
#include "tests/support/file_bytes.h"
#include "tv/keys.h"

namespace {

using issues_test::localHour;
using test_support::readBytes;
using test_support::readText;

// The hour the fixture's constructor puts on the clock, in the form the date lines use. The two
// must stay the same: tests type this as the start, find it filled in when the form opens, and
// count on an issue starting at it being open at once.
constexpr const char* now = "2026/03/10-14";

// Each test first queues its keys with the helpers, in the order the dialogs will ask for them,
// and only then starts createIssue, which reads them. The order is category, form, referee, pool
// size (Selection only), preview, invitations; one key too many or too few shifts all that follow
// to the wrong dialog.
class IssueCreationTest : public test_support::WorkstationFixture {
  protected:
    IssueCreationTest() {
        clock.set(localHour(2026, 3, 10, 14));
        // The file is opened before the categories are loaded because its categoryCount() is
        // passed to loadCategories.
        ws->elect.openElectFile(ws->paths.electsPath, ws->fileOptions);
        ws->setCategoryTexts(ws->categories.loadCategories(
            ws->paths.catsPath, ws->elect.categoryCount(), ws->fileOptions));
        const auto added = ws->appendCategory("Roads");
        EXPECT_EQ(added.status, store::Outcome::done);
        // Voter A to Voter J, accounts 0 to 9, in this order on the list too;
        // Voter B referees.
        std::vector<store::AccountRecord> accounts(10);
        // Only accounts 0 and 1 get privileges; for example i = 2 gives "Voter C" with none. The
        // account number equals the row on the list, which lets tests turn a count of Down keys
        // into an account.
        for (std::size_t i = 0; i < accounts.size(); ++i) {
            accounts[i].setName("Voter " + std::string(1, static_cast<char>('A' + i)));
            accounts[i].privileges = i == 0   ? store::allPrivileges
                                     : i == 1 ? store::privReferee
                                              : 0;
        }
        ws->rebuildVoterLines(accounts);
        // Account 0 is therefore the author of what createIssue stores; newIssue() relies on this
        // and leaves the author field unset.
        ws->currentUser = CurrentUser{0, "Voter A", store::allPrivileges};
        // Counts the calls instead of drawing, so a test can tell how often the panel was to be
        // redrawn.
        ws->redrawInfoPanel = [this] { ++redraws; };
    }

    // "Roads", below the list's own entry.
    void chooseCategory() { screen.key(kbDown).key(kbEnter); }
    // The question ("\n" for Enter), then the date lines from the start
    // on; OK.
    void fillForm(const std::string& question, const std::vector<std::string>& dates,
                  bool selection = false) {
        // Characters go in one at a time because a line break has to be sent as the Enter key,
        // which the question editor takes as a new line and not as OK.
        for (const char c : question)
            c == '\n' ? screen.key(kbEnter) : screen.text(std::string(1, c));
        // From the question, one Tab reaches Access and the second reaches Type.
        screen.key(kbTab).key(kbTab);
        // The type starts on Yes/No in a new issue, so one Down moves it to Selection.
        if (selection) screen.key(kbDown);
        // Leaves Type for the Start Date line.
        screen.key(kbTab);
        for (std::size_t i = 0; i < dates.size(); ++i) {
            // Tab goes only between dates, never after the last, so a shorter list leaves the
            // remaining lines as they were. With two dates the settlement keeps the hour the form
            // filled in.
            if (i > 0) screen.key(kbTab);
            screen.text(dates[i]);
        }
        // In a date line Enter presses OK, unlike in the question editor.
        screen.key(kbEnter);
    }
    // Voter B, the second row, as the referee.
    void chooseReferee() { screen.key(kbDown).key(kbEnter); }
    // Both lines open holding a value, which the typed text replaces: "5" over the initial "1"
    // gives 5, not 15 or 51.
    void fillPool(const std::string& outcomes, const std::string& votes) {
        screen.text(outcomes).key(kbTab).text(votes).key(kbEnter);
    }
    // The preview is the last step at which nothing is stored yet: Enter stores the issue, Esc
    // drops it.
    void acceptPreview() { screen.key(kbEnter); }
    // Esc here only closes the list for inviting; the issue has been stored by then and stays.
    void endInvitations() { screen.key(kbEsc); }

    // For key sequences that carry the whole dialogue to its end. Sequences that stop halfway go
    // through createUntilInputEnds(), which leaves the last dialog on the screen to be checked.
    void create() { createIssue(app, *ws); }
    void createUntilInputEnds() {
        runUntilInputEnds([&] { create(); });
    }

    // Reads the file afresh on each call, so tests judge what was written and not what the
    // workstation holds in memory.
    test_support::Bytes electFile() const { return readBytes(ws->paths.electsPath); }
    // Record n lies between the offsets of n and n + 1. Record 0 is the header, so the first issue
    // is record 1.
    store::ElectRecordBuffer recordOnFile(std::uint32_t n) const {
        const test_support::Bytes bytes = electFile();
        store::ElectRecordBuffer record;
        // EXPECT_GE reports a short file but does not stop the test, so the condition is tested
        // again below to keep memcpy from reading past the end of the bytes. The caller then gets
        // the record as it was constructed.
        EXPECT_GE(bytes.size(), store::electRecordOffset(n + 1));
        if (bytes.size() >= store::electRecordOffset(n + 1))
            std::memcpy(record.bytes().data(), bytes.data() + store::electRecordOffset(n),
                        store::electRecordSize);
        return record;
    }
    std::string notes() const { return readText(ws->paths.notePath); }
    // Gives a note as the raw bytes it has on file. Several notes joined with + are what notes()
    // returns when they were written in that order.
    static std::string note(const std::string& hour, std::uint16_t account, char code) {
        const store::NoteRecord record = store::makeNote(hour, account, code);
        return std::string(reinterpret_cast<const char*>(&record), sizeof record);
    }

    // Issue 1 as a new yes/no issue by Voter A in Roads, refereed by Voter B,
    // stored with its record bytes: open, since it starts now.
    static store::ElectRecordBuffer newIssue(const std::string& question, const std::string& end,
                                             const std::string& settlement) {
        // Fields not set here keep the values of a freshly constructed buffer, and the tests
        // compare all bytes, so a field that createIssue starts to fill in must be added here too.
        store::ElectRecordBuffer expected;
        store::IssueRecord& issue = expected.issue();
        issue.issueNumber = 1;
        issue.referee = 1;
        issue.state = store::stateOpen;
        // A yes/no issue never asks for the pool size, so its outcome count is fixed; tests of
        // Selection issues overwrite this and the kind.
        issue.outcomeCount = 1;
        issue.winningOutcome = 1;
        store::setDateHour(issue.startHour, now);
        store::setDateHour(issue.endHour, end);
        store::setDateHour(issue.settleHour, settlement);
        store::setIssueText(issue, question);
        return expected;
    }

    // The text of the message box on the screen, its rows joined by blanks.
    std::string boxText() const {
        std::string joined;
        // The region is the inside of the message box. The added line end closes the last row too,
        // as the loop only sees rows that end in one.
        std::string rows = screen.region(22, 10, 58, 14) + "\n";
        for (std::size_t at = 0, end; (end = rows.find('\n', at)) != std::string::npos;
             at = end + 1) {
            std::string row = rows.substr(at, end - at);
            // On a row of blanks find_first_not_of returns npos, and erase(0, npos) empties the
            // row, so it is skipped below. Rows "  a", "   " and " b" give "a b".
            row.erase(0, row.find_first_not_of(' '));
            if (row.empty()) continue;
            if (!joined.empty()) joined += ' ';
            joined += row;
        }
        return joined;
    }

    // Raised by the redrawInfoPanel hook set in the constructor; it adds up over all runs within
    // one test.
    int redraws = 0;
};

// No key follows the category, so the input ends with the form untouched: Yes/No chosen, no access
// box ticked and the clock's hour in all three date lines.
TEST_F(IssueCreationTest, FormOpensOnTheQuestionWithTheHourFilledIn) {
    chooseCategory();
    createUntilInputEnds();
    EXPECT_SCREEN_AT(screen, TRect(1, 2, 80, 23), R"(
╔═[■]══════════════════════════ Create an Issue ══════════════════════════════╗
║   Author: Voter A                                                           ║
║   Category: Roads                                                           ║
║                              Outcome                                        ║
║                                                                             ║
║                                                                             ║
║                                                                             ║
║                                                                             ║
║    Access                                Type                               ║
║    [ ] Private (specify participants)    (•) Yes/No                         ║
║    [ ] Secret (votes not displayed)      ( ) Selection                      ║
║                                                                             ║
║                  YYYY/MM/DD-HH                                              ║
║    Start Date:   2026/03/10-14                                              ║
║    End Date  :   2026/03/10-14                                              ║
║    Settlement:   2026/03/10-14                                              ║
║                                                                             ║
║                 OK   ▄            Cancel ▄                                  ║
║                ▀▀▀▀▀▀▀             ▀▀▀▀▀▀▀                                  ║
║                                                                             ║
╚═════════════════════════════════════════════════════════════════════════════╝
)");
    EXPECT_EQ(screen.cursorPos(), TPoint(9, 6)); // in the question editor
}

// An untouched form breaks three rules at once: the question is empty, and the end, equal to the
// start, also equals now. Every broken rule gets its own box in a fixed order, and only after the
// last one does the form return.
TEST_F(IssueCreationTest, OkAtOnceShowsThreeBoxesInOrderThenTheFormAgain) {
    const std::vector<std::string> boxes = {"No issue entered.",
                                            "End date must be later than start date.",
                                            "End date must be later than now."};
    // Each run stops at the next box: the ones before it pressed away.
    for (std::size_t shown = 0; shown <= boxes.size(); ++shown) {
        chooseCategory();
        // Alt-O presses OK from the question editor, where Enter would add a line instead.
        screen.key(kbAltO);
        for (std::size_t i = 0; i < shown; ++i)
            screen.key(kbEnter);
        createUntilInputEnds();
        if (shown < boxes.size()) {
            EXPECT_EQ(boxText(), boxes[shown]);
        } else {
            EXPECT_FALSE(shows("Error"));
            EXPECT_TRUE(shows("Create an Issue"));
        }
    }
    EXPECT_EQ(electFile().size(), store::electRecordSize); // the header alone
}

TEST_F(IssueCreationTest, YesNoIssueIsStoredWithItsRefereeNoteAndCount) {
    chooseCategory();
    fillForm("Shall we pave\nMill Lane?", {now, "2026/03/11-18"}); // settlement left at start
    // The referee list follows the form directly, as a yes/no issue has no pool size dialog.
    chooseReferee();
    acceptPreview();
    endInvitations();
    create();
    // The editor's line end is a carriage return and a line feed; the
    // issue keeps a blank and the line feed. The settlement became the end.
    const store::ElectRecordBuffer expected =
        newIssue("Shall we pave \nMill Lane?", "2026/03/11-18", "2026/03/11-18");
    EXPECT_EQ(recordOnFile(1).bytes(), expected.bytes());
    // The note goes to account 1, Voter B, and carries the settlement hour, which here equals the
    // end because the typed form left it earlier than that.
    EXPECT_EQ(notes(), note("2026/03/11-18", 1, store::noteReferee));
    EXPECT_EQ(ws->issueCountText, "1");
    EXPECT_GE(redraws, 1);
}

TEST_F(IssueCreationTest, SettlementLaterThanTheEndIsStoredAsTyped) {
    chooseCategory();
    // The settlement is later than the end, so it is not moved up to it as in the test before.
    fillForm("Q", {now, "2026/03/11-18", "2026/03/12-09"});
    chooseReferee();
    acceptPreview();
    endInvitations();
    create();
    EXPECT_EQ(recordOnFile(1).bytes(), newIssue("Q", "2026/03/11-18", "2026/03/12-09").bytes());
    EXPECT_EQ(notes(), note("2026/03/12-09", 1, store::noteReferee))
        << "the referee's note is due when the issue is to be settled, not at its end";
}

TEST_F(IssueCreationTest, DateSeparatorsArePutInPlaceAndUnrealHoursRefused) {
    chooseCategory();
    // "2026x03x11x18": the "/" and "-" go in; "2026/02/30-10" is no day.
    fillForm("Q", {"2026/02/30-10", "2026x03x11x18"});
    createUntilInputEnds();
    EXPECT_TRUE(shows("Start date must be a date and hour"));

    chooseCategory();
    fillForm("Q", {"2026/02/30-10", "2026x03x11x18"});
    // The same keys again, with one Enter more to press the date box away; what the form then
    // shows is what was typed, the impossible day included.
    screen.key(kbEnter);
    createUntilInputEnds();
    EXPECT_FALSE(shows("Error")); // the order of the hours waits for real ones
    EXPECT_TRUE(shows("Start Date:   2026/02/30-10"));
    EXPECT_TRUE(shows("End Date  :   2026/03/11-18"));
}

TEST_F(IssueCreationTest, TheDateLinesAreTypedOver) {
    chooseCategory();
    // Four Tabs go from the question over Access, Type and Start Date to End Date. After Home the
    // typed "2027" replaces the first four digits and leaves the rest of the line in place.
    screen.key(kbTab).key(kbTab).key(kbTab).key(kbTab).key(kbHome).text("2027");
    createUntilInputEnds();
    EXPECT_TRUE(shows("End Date  :   2027/03/10-14"));
}

TEST_F(IssueCreationTest, EndEqualToNowIsRefusedWhenCreating) {
    chooseCategory();
    // The start is an hour before the end, so that rule is met and only the comparison with now,
    // 14 against 14, can refuse the form. The referee's edit accepts the same end.
    fillForm("Q", {"2026/03/10-13", now});
    createUntilInputEnds();
    EXPECT_TRUE(shows("End date must be later than now."));
}

// The cases sit on both sides of each limit: 1 and 2, 365 and 366 outcomes, and 0 and -1 votes.
// Zero votes per voter is accepted and stored as 0.
TEST_F(IssueCreationTest, PoolSizesOutsideTwoTo365AreRefused) {
    struct Case {
        const char* outcomes;
        const char* votes;
        bool accepted;
    };
    const Case cases[] = {{"1", "1", false},   {"2", "1", true},    {"365", "0", true},
                          {"366", "1", false}, {"abc", "1", false}, {"3", "-1", false},
                          {"3", "x", false}};
    // Counts the accepted cases, which is also the record number of the last issue stored, since
    // each issue takes one record here.
    std::uint16_t stored = 0;
    for (const Case& c : cases) {
        const auto upToThePool = [&] {
            // The voter list opens on the row last used. Without the reset the Down in
            // chooseReferee() would start from Voter B in the next run and land on Voter C.
            ws->voterFocus = 0;
            chooseCategory();
            fillForm("Which colour?", {now, "2026/03/11-18"}, true);
            chooseReferee();
            fillPool(c.outcomes, c.votes);
        };
        // This first run stops at the preview or at the error box, so it stores nothing. An
        // accepted case is then played again from the category on and carried through to the file.
        upToThePool();
        createUntilInputEnds();
        EXPECT_EQ(shows("Display an Issue"), c.accepted) << c.outcomes << " " << c.votes;
        EXPECT_EQ(shows("Error"), !c.accepted) << c.outcomes << " " << c.votes;
        if (!c.accepted) continue;
        upToThePool();
        acceptPreview();
        endInvitations();
        create();
        // The count goes up before the read: the first accepted case is read from record 1, the
        // second from record 2.
        const store::IssueRecord issue = recordOnFile(++stored).issue();
        EXPECT_EQ(std::to_string(issue.outcomeCount), c.outcomes);
        EXPECT_EQ(std::to_string(issue.votesPerVoter), c.votes);
    }
    // With two cases accepted the file must end where record 3 would begin, so neither the refused
    // runs nor those cut short at the preview have added a record.
    EXPECT_EQ(electFile().size(), store::electRecordOffset(stored + 1)); // no other
}

TEST_F(IssueCreationTest, SelectionIssueKeepsItsPool) {
    chooseCategory();
    fillForm("Which colour?", {now, "2026/03/11-18"}, true);
    chooseReferee();
    // Stops at the untouched dialog. The 1 it opens with as the number of outcomes is itself below
    // the lowest accepted value, so a Selection issue needs it typed over.
    createUntilInputEnds();
    EXPECT_SCREEN_AT(screen, TRect(4, 5, 64, 19), R"(
╔═[■]═══════════════════ Pool Size ════════════════════════╗
║    How many outcomes are possible? (max 365)             ║
║    1                                                     ║
║                                                          ║
║    How many votes per voter?                             ║
║    1                                                     ║
║                                                          ║
║                                                          ║
║                                                          ║
║                                                          ║
║             OK   ▄                                       ║
║            ▀▀▀▀▀▀▀                                       ║
║                                                          ║
╚══════════════════════════════════════════════════════════╝
)");
    ws->voterFocus = 0;
    chooseCategory();
    fillForm("Which colour?", {now, "2026/03/11-18"}, true);
    chooseReferee();
    fillPool("5", "0");
    acceptPreview();
    endInvitations();
    create();
    // Only the kind and the two pool numbers differ from a yes/no issue with the same question and
    // hours; all other bytes must match.
    store::ElectRecordBuffer expected = newIssue("Which colour?", "2026/03/11-18", "2026/03/11-18");
    expected.issue().kind = store::kindSelection;
    expected.issue().outcomeCount = 5;
    expected.issue().votesPerVoter = 0;
    EXPECT_EQ(recordOnFile(1).bytes(), expected.bytes());
}

TEST_F(IssueCreationTest, CancelBeforeTheIssueIsStoredStoresNothing) {
    const test_support::Bytes before = electFile();
    // Plays the dialogue up to a step and presses Esc there: 0 is the form, 1 the referee list, 2
    // the pool size, 3 the preview.
    const auto cancelAt = [&](int step) {
        chooseCategory();
        // The comma with void() drops the value key() returns, so that each return of the lambda
        // has the type void.
        if (step == 0) return screen.key(kbEsc), void();
        fillForm("Which colour?", {now, "2026/03/11-18"}, true);
        if (step == 1) return screen.key(kbEsc), void();
        chooseReferee();
        if (step == 2) return screen.key(kbEsc), void();
        fillPool("3", "1");
        screen.key(kbEsc); // the preview
    };
    for (int step = 0; step < 4; ++step) {
        cancelAt(step);
        create();
        EXPECT_EQ(electFile(), before) << "step " << step;
        EXPECT_FALSE(std::filesystem::exists(ws->paths.notePath)) << "step " << step;
    }
    // Four runs each choose the category once, and that choice accounts for one redraw; a stored
    // issue would have added to the count.
    EXPECT_EQ(redraws, 4); // the category count only
}

TEST_F(IssueCreationTest, NineInvitationsReachTheFirstExtensionEachWithTheStartHourNote) {
    chooseCategory();
    // The start lies two hours after now, so the issue is stored as not open yet, and the
    // invitations carry an hour that differs from both now and the settlement.
    fillForm("Q", {"2026/03/10-16", "2026/03/11-18"});
    chooseReferee();
    acceptPreview();
    // Choosing the referee left the list on Voter B, so the first invitation needs no Down; the
    // eight that follow need one each.
    screen.key(kbEnter); // Voter B, where the list opens
    for (int i = 0; i < 8; ++i)
        screen.key(kbDown).key(kbEnter); // Voter C to Voter J
    endInvitations();
    create();

    const store::IssueRecord issue = recordOnFile(1).issue();
    EXPECT_EQ(issue.entryCount, 9);
    EXPECT_EQ(issue.state, store::stateNotOpen);
    // The first eight invitations, accounts 1 to 8, fit in the issue's own record. A value of 0
    // marks an entry as an invitation without a vote.
    for (std::size_t i = 0; i < store::inlineEntries; ++i) {
        EXPECT_EQ(issue.entries[i].account, i + 1);
        EXPECT_EQ(issue.entries[i].value, 0);
    }
    // The ninth goes to an extension, the record right after the issue, whose prev points back to
    // record 1. The test stops here if the link is wrong, since record 2 would then not be the one
    // to read.
    ASSERT_EQ(issue.firstExtension, 2);
    const store::ExtensionRecord extension = recordOnFile(2).extension();
    EXPECT_EQ(extension.prev, 1);
    EXPECT_EQ(extension.entries[0].account, 9);

    // The referee's note comes first, as it is written when the issue is stored, before the list
    // for inviting opens; the invited voters follow in the order they were chosen.
    std::string expected = note("2026/03/11-18", 1, store::noteReferee);
    for (std::uint16_t account = 1; account <= 9; ++account)
        expected += note("2026/03/10-16", account, store::noteInvited);
    EXPECT_EQ(notes(), expected);
}

// Runs a probe whenever a note file is opened: the moments at which the
// new issue must be held.
class NoteProbe : public platform::SysCalls {
  public:
    // May be left unset: open() tests it first, because calling an empty std::function throws.
    std::function<void()> onNoteOpen;
    int open(const char* path, int flags, mode_t mode) override {
        // The probe runs before the file is really opened, so whatever it does has happened by the
        // time the note is written. Other files pass straight through.
        if (std::string_view(path).ends_with(store::noteFileName) && onNoteOpen) onNoteOpen();
        return SysCalls::open(path, flags, mode);
    }
};

TEST_F(IssueCreationTest, TheAuthorHoldsTheNewIssueWhileInviting) {
    auto other = makeWorkstation();
    // A second workstation on the same file, to look at the lock from outside.
    other->elect.openElectFile(other->paths.electsPath, other->fileOptions);
    std::vector<bool> inUse;
    NoteProbe probe;
    // Tries the lock of issue 1 and notes whether it was held, once for each opening of the note
    // file.
    probe.onNoteOpen = [&] { inUse.push_back(other->elect.tryVisitLock(1).inUse()); };
    // Set on the author's workstation alone; the other has options of its own, so its file calls
    // do not set off the probe.
    ws->fileOptions.sys = &probe;

    chooseCategory();
    fillForm("Q", {now, "2026/03/11-18"});
    chooseReferee();
    acceptPreview();
    screen.key(kbEnter); // Voter B invited
    endInvitations();
    create();
    // Without this the count below would be zero, and the test would pass, even if the probe had
    // never run.
    ASSERT_FALSE(inUse.empty());
    EXPECT_EQ(std::count(inUse.begin(), inUse.end(), false), 0);
    EXPECT_FALSE(other->elect.tryVisitLock(1).inUse()); // let go at the end
}

TEST_F(IssueCreationTest, ABusyHeaderLockIsToldAndThePreviewOfferedAgain) {
    auto other = makeWorkstation();
    other->elect.openElectFile(other->paths.electsPath, other->fileOptions);
    const test_support::Bytes before = electFile();
    // Holds the header lock for as long as this object lives, which is to the end of the test and
    // so through both runs.
    const store::ElectLock busy(other->elect);
    for (int dismissed = 0; dismissed < 2; ++dismissed) {
        ws->voterFocus = 0;
        chooseCategory();
        fillForm("Q", {now, "2026/03/11-18"});
        chooseReferee();
        acceptPreview();
        // The first run leaves the message standing; the second presses it away and must find the
        // preview again, not the end of the dialogue.
        if (dismissed == 1) screen.key(kbEnter);
        createUntilInputEnds();
        if (dismissed == 0)
            EXPECT_EQ(boxText(), store::outcomeText(store::Outcome::busy));
        else
            EXPECT_TRUE(shows("Display an Issue"));
    }
    EXPECT_EQ(electFile(), before);
}

// The other workstation settles the new issue as its referee's note goes
// out (as a referee could if the author's hold were lost).
TEST_F(IssueCreationTest, InvitationsStopWhenTheIssueWasSettledMeanwhile) {
    auto other = makeWorkstation();
    other->elect.openElectFile(other->paths.electsPath, other->fileOptions);
    NoteProbe probe;
    bool settled = false;
    probe.onNoteOpen = [&] {
        // The flag limits this to one settlement. A try that fails leaves it false and is repeated
        // at the next opening of the note file.
        if (!settled) settled = other->elect.settleIssue(1, store::verdictCanceled, 1).done();
    };
    ws->fileOptions.sys = &probe;
    chooseCategory();
    fillForm("Q", {now, "2026/03/11-18"});
    chooseReferee();
    acceptPreview();
    // The referee's note has already set off the settlement when this key is read, so the
    // invitation of Voter B is the first to meet a settled issue. It must add no entry.
    screen.key(kbEnter); // Voter B
    createUntilInputEnds();
    EXPECT_EQ(boxText(), "The issue has been settled meanwhile: no more invitations are sent.");
    EXPECT_EQ(recordOnFile(1).issue().entryCount, 0);
}

TEST_F(IssueCreationTest, ANoteThatCannotBeWrittenIsToldAndTheIssueStays) {
    // A directory cannot be opened for writing, so each attempt to write a note fails, while the
    // issues go to their own file undisturbed.
    std::filesystem::create_directory(ws->paths.notePath); // no file can go there
    // Up to the invitations; then Voter D invited, each box pressed away
    // as far as dismissed says.
    const auto inviteVoterD = [&](int dismissed) {
        // Each of the three runs stores a new issue, as a failed note does not undo it.
        ws->voterFocus = 0;
        chooseCategory();
        fillForm("Q", {now, "2026/03/11-18"});
        chooseReferee();
        acceptPreview();
        if (dismissed == 0) return;
        // Enter presses away the box about the referee's note. Two Downs from Voter B, where the
        // list stands, reach Voter D, account 3, and Enter invites.
        screen.key(kbEnter).key(kbDown).key(kbDown).key(kbEnter);
        if (dismissed == 1) return;
        screen.key(kbEnter);
        endInvitations();
    };
    inviteVoterD(0);
    createUntilInputEnds();
    EXPECT_EQ(boxText(), "Voter B was not notified: the note file could not be written.");
    inviteVoterD(1);
    createUntilInputEnds();
    EXPECT_EQ(boxText(), "Voter D was not notified: the note file could not be written.");
    inviteVoterD(2);
    create();
    // Record 3, because the two runs before left issues 1 and 2 on file. The entry for Voter D
    // stands although the note about it failed.
    const store::IssueRecord issue = recordOnFile(3).issue();
    EXPECT_EQ(issue.entryCount, 1);
    EXPECT_EQ(issue.entries[0].account, 3);
}

// The referee's edit, on an issue as the browse shows it.
class IssueEditTest : public IssueCreationTest {
  protected:
    // Gives fields the form does not offer, such as the author and the counts of votes and
    // entries, values other than zero, so that an edit that touched them would show in the byte
    // comparison.
    IssueEditTest() {
        store::ElectRecordBuffer stored =
            newIssue("Shall we pave Mill Lane?", "2026/03/11-18", "2026/03/11-20");
        stored.issue().kind = store::kindSelection;
        stored.issue().outcomeCount = 4;
        stored.issue().votesPerVoter = 2;
        stored.issue().author = 2;
        stored.issue().castCount = 3;
        stored.issue().entryCount = 3;
        // issue is the copy the edit works on; held keeps the starting state to compare with and
        // must not be handed to the edit.
        issue = stored.issue();
        held = stored;
    }
    // The single category stands at index 0. The result is cmOK or cmCancel, and a changed issue
    // comes back through the last argument.
    ushort edit() { return editIssue(app, *ws, *ws->categoryTexts[0], heldVotes, issue); }
    // The edited issue's bytes, to compare whole.
    store::ElectRecordBuffer edited() const {
        // Puts the issue into a buffer of the same kind as held, so that both can be compared as
        // bytes.
        store::ElectRecordBuffer record;
        record.issue() = issue;
        return record;
    }

    store::IssueRecord issue{};
    store::ElectRecordBuffer held;
    store::HeldVotes heldVotes; // what the issue's entries hold as votes
};

TEST_F(IssueEditTest, ShowsTheIssueAndAnEndEqualToNowIsAccepted) {
    runUntilInputEnds([&] { edit(); });
    EXPECT_TRUE(shows("Author: Voter C"));
    EXPECT_TRUE(shows("Shall we pave Mill Lane?"));
    EXPECT_TRUE(shows("(•) Selection"));
    EXPECT_TRUE(shows("End Date  :   2026/03/11-18"));

    // End = now, the start before it; the referee again; the pool as stored.
    const auto editUpToThePool = [&] {
        ws->voterFocus = 0;
        // Three Tabs reach the Start Date. The settlement is not visited and keeps its hour,
        // 2026/03/11-20, which is later than the new end.
        screen.key(kbTab).key(kbTab).key(kbTab).text("2026/03/10-08").key(kbTab).text(now);
        screen.key(kbEnter);
        chooseReferee();
    };
    editUpToThePool();
    runUntilInputEnds([&] { edit(); });
    // The pool dialog opens with the issue's own 4 outcomes and 2 votes, not with the 1 and 1 of a
    // new issue.
    EXPECT_TRUE(shows("║    4      "));
    EXPECT_TRUE(shows("║    2      "));
    editUpToThePool();
    // Accepts the pool as shown. The edit ends here: it has neither a preview nor invitations, so
    // no further keys are queued.
    screen.key(kbEnter);
    EXPECT_EQ(edit(), cmOK);

    store::ElectRecordBuffer expected = held;
    store::setDateHour(expected.issue().startHour, "2026/03/10-08");
    store::setDateHour(expected.issue().endHour, now);
    EXPECT_EQ(edited().bytes(), expected.bytes());
    EXPECT_EQ(electFile().size(), store::electRecordSize); // nothing written here
}

TEST_F(IssueEditTest, CancelAnywhereLeavesTheIssueAsItWas) {
    const auto cancelAt = [&](int step) {
        // The question's cursor starts at the front, so the text goes before the old question.
        // Space ticks Private, and Up moves the type from Selection to Yes/No.
        screen.text("changed ").key(kbTab).key(kbSpace).key(kbTab).key(kbUp); // private, yes/no
        if (step == 0) return screen.key(kbEsc), void();
        screen.key(kbEnter);
        if (step == 1) return screen.key(kbEsc), void();
        screen.key(kbDown).key(kbEnter);
    };
    for (int step = 0; step < 2; ++step) {
        cancelAt(step);
        EXPECT_EQ(edit(), cmCancel) << step;
        EXPECT_EQ(edited().bytes(), held.bytes()) << step;
    }
    // Through to the end: yes/no now, private, the text changed; only what
    // the form sets.
    cancelAt(2);
    EXPECT_EQ(edit(), cmOK);
    // The change to Yes/No leaves the 4 outcomes and 2 votes of the Selection issue in place,
    // since the pool dialog was not shown.
    store::ElectRecordBuffer expected = held;
    expected.issue().kind = store::kindYesNo;
    expected.issue().flags = store::flagPrivate;
    store::setIssueText(expected.issue(), "changed Shall we pave Mill Lane?");
    EXPECT_EQ(edited().bytes(), expected.bytes());
}

// An empty question and an impossible end date: the question's box first,
// the date's after it is pressed away, then the form again as typed.
TEST_F(IssueCreationTest, AnEmptyQuestionIsToldBeforeAnImpossibleDate) {
    const auto fillAndDismiss = [&](int dismissed) {
        chooseCategory();
        // Month 13 makes the end no real date, so it is refused for its form alone; its order
        // against the start and now is not reported.
        fillForm("", {now, "2026/13/01-10"});
        for (int i = 0; i < dismissed; ++i)
            screen.key(kbEnter);
    };
    fillAndDismiss(0);
    createUntilInputEnds();
    EXPECT_SCREEN_AT(screen, TRect(20, 8, 60, 16), R"(
╔═[■]═══════════ Error ════════════════╗
║                                      ║
║           No issue entered.          ║
║                                      ║
║                                      ║
║                                      ║
║                 OK    ▄              ║
║               ▀▀▀▀▀▀▀▀▀              ║)");
    fillAndDismiss(1);
    createUntilInputEnds();
    EXPECT_SCREEN_AT(screen, TRect(20, 8, 60, 16), R"(
╔═[■]═══════════ Error ════════════════╗
║                                      ║
║   End date must be a date and hour:  ║
║   YYYY/MM/DD-HH, the hour 00 to 23.  ║
║                                      ║
║                                      ║
║                 OK    ▄              ║
║               ▀▀▀▀▀▀▀▀▀              ║)");
    // Two boxes are pressed away, one for each fault, and the form returns with the impossible
    // date still in its line.
    fillAndDismiss(2);
    createUntilInputEnds();
    EXPECT_FALSE(shows("Error"));
    EXPECT_TRUE(shows("End Date  :   2026/13/01-10"));
    EXPECT_EQ(electFile().size(), store::electRecordSize); // the header alone
}

TEST_F(IssueEditTest, VotesHeldKeepTheTypeAndTheOutcomesVotedFor) {
    heldVotes.hold(0); // an invitation
    // The highest outcome that holds a vote sets the lowest count allowed: 3 here, above the
    // general minimum of 2. The 0 held above does not count as a vote.
    heldVotes.hold(3);
    // The question changed, Yes/No chosen, OK: refused, and the form again
    // as typed.
    screen.text("New: ").key(kbTab).key(kbTab).key(kbUp).key(kbAltO);
    runUntilInputEnds([&] { edit(); });
    EXPECT_SCREEN_AT(screen, messageBoxArea, R"(
╔═[■]═══════════ Error ════════════════╗
║                                      ║
║   The type cannot change once votes  ║
║            have been cast.           ║
║                                      ║
║                                      ║
║                 OK    ▄              ║
║               ▀▀▀▀▀▀▀▀▀              ║
╚══════════════════════════════════════╝)");
    // The same keys with the box pressed away; both the added text and the refused choice of
    // Yes/No are still on the form.
    screen.text("New: ").key(kbTab).key(kbTab).key(kbUp).key(kbAltO).key(kbEnter);
    runUntilInputEnds([&] { edit(); });
    EXPECT_SCREEN_AT(screen, TRect(1, 2, 80, 13), R"(
╔═[■]══════════════════════════ Create an Issue ══════════════════════════════╗
║   Author: Voter C                                                           ║
║   Category: Roads                                                           ║
║                              Outcome                                        ║
║       New: Shall we pave Mill Lane?                                         ║
║                                                                             ║
║                                                                             ║
║                                                                             ║
║    Access                                Type                               ║
║    [ ] Private (specify participants)    (•) Yes/No                         ║
║    [ ] Secret (votes not displayed)      ( ) Selection                      ║)");

    // Two outcomes where outcome 3 holds votes: refused, and the dialog
    // again as typed; three are taken.
    const auto toThePool = [&] {
        ws->voterFocus = 0;
        // OK with the form untouched. The type is still Selection in each run, because the runs
        // that were cut short did not change issue.
        screen.key(kbAltO);
        chooseReferee();
        screen.text("2").key(kbEnter);
    };
    toThePool();
    runUntilInputEnds([&] { edit(); });
    EXPECT_SCREEN_AT(screen, messageBoxArea, R"(
╔═[■]═══════════ Error ════════════════╗
║                                      ║
║    Outcomes cannot be less than 3:   ║
║  votes have been cast for outcome 3. ║
║                                      ║
║                                      ║
║                 OK    ▄              ║
║               ▀▀▀▀▀▀▀▀▀              ║
╚══════════════════════════════════════╝)");
    toThePool();
    screen.key(kbEnter);
    runUntilInputEnds([&] { edit(); });
    EXPECT_SCREEN_AT(screen, TRect(4, 5, 64, 12), R"(
╔═[■]═══════════════════ Pool Size ════════════════════════╗
║    How many outcomes are possible? (max 365)             ║
║    2                                                     ║
║                                                          ║
║    How many votes per voter?                             ║
║    2                                                     ║
║                                                          ║)");
    toThePool();
    // After the box the typed 2 is still there and the 3 replaces it, which is just enough for the
    // votes held for outcome 3.
    screen.key(kbEnter).text("3").key(kbEnter);
    EXPECT_EQ(edit(), cmOK);
    // The "New: " typed in the earlier runs must not appear here: only the run that ended with OK
    // may change the issue.
    store::ElectRecordBuffer expected = held;
    expected.issue().outcomeCount = 3;
    EXPECT_EQ(edited().bytes(), expected.bytes());
}

} // namespace

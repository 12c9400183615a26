// Browses in several processes on one data directory, as at a meeting where
// every workstation opens the same issue at the same moment and then votes.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "issues/issue_browse.h"
#include "tests/issues/issue_browse_fixture.h"
#include "tv/keys.h"

namespace {

using issues_test::IssueBrowseFixture;

constexpr int waitLimitMs = 30000;

// An in-memory terminal that, the first time the issue window waits for the
// user, says so through a pipe and waits until the test lets all go on;
// it also notes whether a vote was refused.
class MeetingScreen : public TTestScreen {
  public:
    MeetingScreen(int shown, int go) : shown_(shown), go_(go) {}

    bool getEvent(TEvent& event, int timeoutMs) override {
        const std::string now = text();
        if (now.find("Your vote was not recorded.") != std::string::npos) refused = true;
        if (!atMeeting_ && now.find("Display an Issue") != std::string::npos) {
            atMeeting_ = true;
            if (write(shown_, "S", 1) != 1) _exit(4);
            pollfd start{go_, POLLIN, 0};
            if (poll(&start, 1, waitLimitMs) != 1) _exit(5);
        }
        return TTestScreen::getEvent(event, timeoutMs);
    }

    bool refused = false;

  private:
    int shown_, go_;
    bool atMeeting_ = false;
};

class IssueBrowseProcessesTest : public IssueBrowseFixture {
  protected:
    // A workstation in a child process: account browses all issues, votes
    // Yes on the first and takes the end message. Exits 0 when the vote was
    // recorded, 10 when it was refused and told, else on a failure.
    [[noreturn]] void voteAtMeeting(std::int16_t account, int shown, int go) {
        int code = 1;
        try {
            MeetingScreen meeting(shown, go);
            TApplication mine{meeting, test_support::defaultCreators()};
            auto w = makeWorkstation(std::chrono::milliseconds{10000});
            logInFiles(*w);
            w->currentUser = CurrentUser{account, "", 0};
            meeting.key(kbEnter).key(kbDown).key(kbEnter).key(kbEnter);
            meeting.key(kbEnter); // the refusal's box, if there is one
            test_support::runScripted([&] { browseIssues(mine, *w, ScanKind::all); });
            code = meeting.refused ? 10 : 0;
        } catch (...) {
            code = 2;
        }
        _exit(code);
    }

    // Runs one child per account; when every one shows the issue, lets
    // them vote. Answers the children's exit codes by account.
    std::multimap<int, int> meet(std::uint16_t n, const std::vector<std::int16_t>& accounts) {
        int shown[2], go[2];
        EXPECT_EQ(pipe(shown), 0);
        EXPECT_EQ(pipe(go), 0);
        std::vector<std::pair<pid_t, int>> children;
        for (const std::int16_t account : accounts) {
            const pid_t pid = fork();
            if (pid == 0) {
                close(shown[0]);
                close(go[1]);
                voteAtMeeting(account, shown[1], go[0]);
            }
            EXPECT_GT(pid, 0);
            children.emplace_back(pid, account);
        }
        close(shown[1]);
        close(go[0]);
        for (std::size_t i = 0; i < accounts.size(); ++i) {
            pollfd ready{shown[0], POLLIN, 0};
            char c = 0;
            if (poll(&ready, 1, waitLimitMs) != 1 || read(shown[0], &c, 1) != 1) {
                ADD_FAILURE() << "only " << i << " workstations show the issue";
                break;
            }
        }
        // Everybody shows it now: nobody can hold it alone, yet one more
        // workstation may show it too.
        auto late = makeWorkstation();
        logInFiles(*late);
        EXPECT_TRUE(late->elect.tryVisitLock(n).inUse());
        EXPECT_TRUE(late->elect.markVisit(n).held());
        close(go[1]); // all vote now
        std::multimap<int, int> codes;
        for (const auto& [pid, account] : children) {
            int status = 0;
            waitpid(pid, &status, 0);
            codes.emplace(account, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        }
        close(shown[0]);
        return codes;
    }
};

TEST_F(IssueBrowseProcessesTest, EveryWorkstationShowingTheIssueVotesAndEveryVoteIsRecorded) {
    const std::uint16_t n = storeIssue({.entries = {entry(3, 0)}});
    const std::vector<std::int16_t> accounts = {1, 2, 3, 4, 5, 6};
    const std::multimap<int, int> codes = meet(n, accounts);
    for (const std::int16_t a : accounts)
        EXPECT_EQ(codes.find(a)->second, 0) << "account " << a;

    const store::CheckResult result = check();
    EXPECT_TRUE(result.sound()) << result.summary();
    const store::IssueRecord voted = stored(n);
    EXPECT_EQ(voted.entryCount, 6) << "account 3's invitation took its vote";
    EXPECT_EQ(voted.castCount, 6);
    std::map<int, int> byAccount;
    for (std::size_t i = 0; i < voted.entryCount; ++i)
        byAccount[voted.entries[i].account] += voted.entries[i].value;
    EXPECT_EQ(byAccount, (std::map<int, int>{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}));
}

TEST_F(IssueBrowseProcessesTest, OneAccountAtThreeWorkstationsVotesOnce) {
    const std::uint16_t n = storeIssue({});
    const std::multimap<int, int> codes = meet(n, {4, 4, 4});
    int recorded = 0, refused = 0;
    for (const auto& [account, code] : codes) {
        recorded += code == 0;
        refused += code == 10;
    }
    EXPECT_EQ(recorded, 1);
    EXPECT_EQ(refused, 2) << "each refusal told";
    const store::IssueRecord voted = stored(n);
    EXPECT_EQ(voted.entryCount, 1);
    EXPECT_EQ(voted.castCount, 1);
}

TEST_F(IssueBrowseProcessesTest, ABrowseWhileElectStressRunsNeitherHangsNorFails) {
    // elect_stress works in the first two categories, Parks and Schools.
    const pid_t stress = fork();
    ASSERT_GE(stress, 0);
    if (stress == 0) {
        execl(ELECT_STRESS_BIN, ELECT_STRESS_BIN, dir.path().c_str(), "4", "300",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    ws = makeWorkstation(std::chrono::milliseconds{10000});
    logInFiles(*ws);
    int status = 0, browses = 0, issuesShown = 0;
    bool running = true;
    for (; running && browses < 3000; ++browses) {
        running = waitpid(stress, &status, WNOHANG) == 0;
        // All categories, then Next at every issue, then OK on the end
        // message; the keys left over start the next browse.
        while (screen.pending() < 400)
            screen.key(kbEnter);
        test_support::runScripted([&] { browse(ScanKind::all); });
        if (shows("Error") || screen.pending() == 0) {
            ADD_FAILURE() << "the browse failed or ended early:\n" << screen.text();
            break;
        }
        issuesShown += 400 - 2 - static_cast<int>(screen.pending());
    }
    if (running && waitpid(stress, &status, 0) != stress) status = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "elect_stress found a fault";
    EXPECT_GT(issuesShown, 0);
    RecordProperty("browses", browses);
}

} // namespace

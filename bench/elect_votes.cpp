// 16 processes casting votes on the same 8 issues at once, each vote as
// issue browsing records it: the issue's visit lock (waited for while
// another workstation holds it), the record read, the entry and counters
// added under the header lock and flushed, the lock released. Reports votes
// per second and the slowest vote; the run fails if any vote is missing.
//
// The second run leaves out the visit lock, so that the 16 processes meet
// only on the header lock, back to back: the worst case for the fairness of
// its bounded wait. It reports the slowest vote and how many votes gave up
// (LockBusy) with the default wait; those are the only votes missing.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "store/categories_file.h"
#include "store/elect_check.h"
#include "store/elect_file.h"

namespace {

constexpr int voters = 16;
constexpr int votesEach = 250;
constexpr int backToBackEach = 2000; // 32,000 changes in a run
constexpr std::uint16_t issueCount = 8;

using Clock = std::chrono::steady_clock;

class VoteDir {
  public:
    VoteDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ballorum-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        dir_ = pattern;
        store::ElectFile elect;
        elect.openElectFile(electPath());
        store::CategoriesFile cats;
        store::CategoryTexts texts = cats.loadCategories(catsPath(), 0);
        cats.appendCategory(elect, texts, "Bench");
        for (std::uint16_t i = 0; i < issueCount; ++i) {
            elect.ElectBuffer.clear();
            store::IssueRecord& issue = elect.ElectBuffer.issue();
            issue.kind = store::kindYesNo;
            issue.outcomeCount = 1;
            issue.winningOutcome = 1;
            store::setIssueText(issue, "Issue " + std::to_string(i));
            elect.linkNewIssue();
        }
    }
    ~VoteDir() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::string electPath() const { return dir_ + "/bl_elects.dat"; }
    std::string catsPath() const { return dir_ + "/bl_cats.dat"; }

  private:
    std::string dir_;
};

struct VoterReport {
    long slowestMicros = -1; // -1: the voter failed
    long gaveUp = 0;         // votes abandoned with LockBusy
};

// One voter process. With visit set, each vote holds the issue's visit lock
// as browsing does; a vote that gives up fails the voter then, and is
// counted otherwise.
VoterReport castVotes(const std::string& path, int voter, int votes, bool visit) {
    store::ElectFile elect;
    elect.openElectFile(path);
    std::mt19937 random(static_cast<std::mt19937::result_type>(voter + 1));
    const platform::WaitPolicy visitWait{std::chrono::milliseconds{3000},
                                         std::chrono::milliseconds{1},
                                         std::chrono::milliseconds{20}};
    VoterReport report{0, 0};
    for (int v = 0; v < votes; ++v) {
        const auto n = static_cast<std::uint16_t>(1 + random() % issueCount);
        const auto account = static_cast<std::uint16_t>(voter * 1000 + v);
        const std::int16_t value = random() % 2 == 0 ? 1 : -1;
        const auto start = Clock::now();
        store::RecordLock lock;
        if (visit) {
            lock = elect.tryVisitLock(n, visitWait);
            if (!lock.held()) return {};
            elect.readElectRecord(n);
        }
        try {
            if (!elect.addVoterEntry(n, value, account, [value](store::IssueRecord& fresh) {
                    store::countVote(fresh, value);
                }))
                return {};
        } catch (const store::LockBusy&) {
            if (visit) return {};
            ++report.gaveUp;
        }
        const auto took =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
        report.slowestMicros = std::max<long>(report.slowestMicros, took.count());
    }
    return report;
}

void runVoters(benchmark::State& state, int votes, bool visit) {
    long slowestOfAll = 0, gaveUpInAll = 0; // over every iteration
    for (auto _ : state) {
        VoteDir dir;
        std::vector<int> reports;
        std::vector<pid_t> children;
        const auto start = Clock::now();
        for (int p = 0; p < voters; ++p) {
            int fds[2];
            if (pipe(fds) != 0) std::abort();
            const pid_t pid = fork();
            if (pid == 0) {
                close(fds[0]);
                VoterReport report;
                try {
                    report = castVotes(dir.electPath(), p, votes, visit);
                } catch (...) {
                }
                if (write(fds[1], &report, sizeof report) != sizeof report) _exit(2);
                _exit(report.slowestMicros < 0 ? 1 : 0);
            }
            close(fds[1]);
            reports.push_back(fds[0]);
            children.push_back(pid);
        }
        long slowest = 0, gaveUp = 0;
        bool failed = false;
        for (std::size_t p = 0; p < children.size(); ++p) {
            VoterReport report;
            if (read(reports[p], &report, sizeof report) != sizeof report) report = {};
            close(reports[p]);
            int status = 0;
            waitpid(children[p], &status, 0);
            failed = failed || report.slowestMicros < 0 || !WIFEXITED(status) ||
                     WEXITSTATUS(status) != 0;
            slowest = std::max(slowest, report.slowestMicros);
            gaveUp += report.gaveUp;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);

        const store::DataSnapshot snapshot = store::readDataFiles(dir.electPath(), dir.catsPath());
        std::size_t entries = 0;
        for (std::uint16_t n = 1; n <= issueCount; ++n)
            entries += store::snapshotEntries(snapshot, n).size();
        if (failed ||
            entries + static_cast<std::size_t>(gaveUp) !=
                static_cast<std::size_t>(voters * votes) ||
            !store::checkDataFiles(snapshot).sound()) {
            state.SkipWithError("votes were lost or the file is not sound");
            return;
        }
        slowestOfAll = std::max(slowestOfAll, slowest);
        gaveUpInAll += gaveUp;
        state.counters["votes_per_s"] = voters * votes / seconds;
    }
    state.counters["slowest_vote_ms"] = static_cast<double>(slowestOfAll) / 1000.0;
    if (!visit) state.counters["gave_up"] = static_cast<double>(gaveUpInAll);
}

void BM_SixteenProcessesVote(benchmark::State& state) {
    runVoters(state, votesEach, true);
}
BENCHMARK(BM_SixteenProcessesVote)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SixteenProcessesBackToBack(benchmark::State& state) {
    runVoters(state, backToBackEach, false);
}
BENCHMARK(BM_SixteenProcessesBackToBack)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

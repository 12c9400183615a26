// One process, then 16 processes, casting votes on the same 8 issues at
// once, each vote as issue browsing records it: the issue's visit lock (waited for while
// another workstation holds it), the record read, the entry and counters
// added under the header lock and flushed, the lock released. Reports votes
// per second, the slowest vote, the 99th percentile and the flushes
// (fdatasync calls) per recorded vote, every figure over all the runs (as
// the time is their mean); the run fails if a
// vote that was reported recorded is missing from the file. A voter that gave
// up waiting (for the visit lock or the header lock) is no loss: it was told
// so, and the count of such votes is reported apart.
//
// The second run leaves out the visit lock, so that the 16 processes meet
// only on the header lock, back to back: the worst case for the fairness of
// its bounded wait.
//
// The last weighs the history: one process votes with the history left out
// and with it, in turn, and reports both rates and the bytes the history
// grows by a vote.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/pipe_read.h"
#include "store/categories_file.h"
#include "store/elect_check.h"
#include "store/elect_file.h"
#include "store/history_file.h"
#include "store/internal/history_left_out.h"

namespace {

using bench_support::readAll;

constexpr int manyVoters = 16;
constexpr int votesEach = 250;
constexpr int backToBackEach = 2000; // 32,000 changes in a run
constexpr int aloneVotes = 2000;
constexpr int historyVotes = 500; // a run, 16 of each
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
            store::IssueRecord issue{};
            issue.kind = store::kindYesNo;
            issue.outcomeCount = 1;
            issue.winningOutcome = 1;
            store::setIssueText(issue, "Issue " + std::to_string(i));
            elect.linkNewIssue(issue);
        }
    }
    ~VoteDir() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::string electPath() const { return dir_ + "/bl_elects.dat"; }
    std::string catsPath() const { return dir_ + "/bl_cats.dat"; }
    std::uint64_t historyBytes() const {
        std::error_code ignored;
        const auto size =
            std::filesystem::file_size(store::historyPathBeside(electPath()), ignored);
        return size == static_cast<std::uintmax_t>(-1) ? 0 : size;
    }

  private:
    std::string dir_;
};

// What one voter process sends back: whether it ran through, how many votes
// gave up waiting, and each recorded vote's time.
struct VoterReport {
    bool ran = false;
    long gaveUp = 0;
    long flushes = 0;        // made while voting
    double flushSeconds = 0; // spent in them
    std::vector<std::int32_t> micros;
};

// The real system calls, counting the flushes.
struct CountedFlushes : platform::SysCalls {
    long count = 0;
    double seconds = 0;
    int fdatasync(int fd) override {
        ++count;
        const auto start = Clock::now();
        const int result = SysCalls::fdatasync(fd);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        return result;
    }
};

// How a run's voters vote: with visit set, each vote holds the issue's visit
// lock as browsing does; with history unset, no vote records its history.
struct Voting {
    int voters = 1;
    int votes = 0;
    bool visit = true;
    bool history = true;
};

// One voter process.
VoterReport castVotes(const std::string& path, int voter, const Voting& how) {
    const int votes = how.votes;
    const bool visit = how.visit;
    CountedFlushes sys;
    store::ElectFile elect;
    if (!how.history) store::leaveOutHistory(elect);
    elect.openElectFile(path, {&sys, {}});
    sys.count = 0;
    std::mt19937 random(static_cast<std::mt19937::result_type>(voter + 1));
    const platform::WaitPolicy visitWait{std::chrono::milliseconds{3000},
                                         std::chrono::milliseconds{1},
                                         std::chrono::milliseconds{20}};
    VoterReport report;
    report.micros.reserve(static_cast<std::size_t>(votes));
    for (int v = 0; v < votes; ++v) {
        const auto n = static_cast<std::uint16_t>(1 + random() % issueCount);
        const auto account = static_cast<std::uint16_t>(voter * 1000 + v);
        const std::int16_t value = random() % 2 == 0 ? 1 : -1;
        const auto start = Clock::now();
        store::RecordLock lock;
        if (visit) {
            lock = elect.tryVisitLock(n, visitWait);
            if (!lock.held()) {
                ++report.gaveUp;
                continue;
            }
            (void)elect.readElectRecord(n);
        }
        const store::ElectChange added =
            elect.addVoterEntry(n, value, account, [value](store::IssueRecord& fresh) {
                store::countVote(fresh, value);
            });
        if (added.status == store::Outcome::busy) {
            ++report.gaveUp;
            continue;
        }
        if (!added) return {};
        report.micros.push_back(static_cast<std::int32_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count()));
    }
    report.ran = true;
    report.flushes = sys.count;
    report.flushSeconds = sys.seconds;
    return report;
}

// The report through a pipe: ran, gaveUp, flushes, the count of times, the
// microseconds spent flushing, the times.
bool sendReport(int fd, const VoterReport& report) {
    const long head[5] = {report.ran ? 1L : 0L, report.gaveUp, report.flushes,
                          static_cast<long>(report.micros.size()),
                          static_cast<long>(report.flushSeconds * 1e6)};
    const auto bytes = static_cast<ssize_t>(report.micros.size() * sizeof(std::int32_t));
    return write(fd, head, sizeof head) == sizeof head &&
           write(fd, report.micros.data(), static_cast<std::size_t>(bytes)) == bytes;
}

VoterReport receiveReport(int fd) {
    long head[5] = {0, 0, 0, 0, 0};
    VoterReport report;
    if (!readAll(fd, head, sizeof head) || head[3] < 0 || head[3] > 1000000) return {};
    report.micros.resize(static_cast<std::size_t>(head[3]));
    if (!readAll(fd, report.micros.data(), report.micros.size() * sizeof(std::int32_t))) return {};
    report.ran = head[0] == 1;
    report.gaveUp = head[1];
    report.flushes = head[2];
    report.flushSeconds = static_cast<double>(head[4]) / 1e6;
    return report;
}

// What the runs of a benchmark add up to.
struct Totals {
    long gaveUp = 0, recorded = 0, flushes = 0;
    double seconds = 0, flushSeconds = 0;
    std::uint64_t historyBytes = 0; // the history's growth while voting
    std::vector<std::int32_t> times;
};

// One run in a fresh directory, added to totals; false (the state told why)
// when a voter failed or the files lack what it reported.
bool runOnce(benchmark::State& state, const Voting& how, Totals& totals) {
    VoteDir dir;
    const std::uint64_t historyBefore = dir.historyBytes();
    std::vector<int> reports;
    std::vector<pid_t> children;
    const auto start = Clock::now();
    for (int p = 0; p < how.voters; ++p) {
        int fds[2];
        if (pipe(fds) != 0) std::abort();
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            VoterReport report;
            try {
                report = castVotes(dir.electPath(), p, how);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "voter %d: %s\n", p, e.what());
            }
            if (!sendReport(fds[1], report)) _exit(2);
            _exit(report.ran ? 0 : 1);
        }
        close(fds[1]);
        reports.push_back(fds[0]);
        children.push_back(pid);
    }
    long gaveUp = 0, recorded = 0, flushes = 0;
    double flushSeconds = 0;
    bool failed = false;
    for (std::size_t p = 0; p < children.size(); ++p) {
        const VoterReport report = receiveReport(reports[p]);
        close(reports[p]);
        int status = 0;
        waitpid(children[p], &status, 0);
        failed = failed || !report.ran || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
        gaveUp += report.gaveUp;
        flushes += report.flushes;
        flushSeconds += report.flushSeconds;
        recorded += static_cast<long>(report.micros.size());
        totals.times.insert(totals.times.end(), report.micros.begin(), report.micros.end());
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    const store::DataSnapshot snapshot = store::readDataFiles(dir.electPath(), dir.catsPath());
    std::size_t entries = 0;
    for (std::uint16_t n = 1; n <= issueCount; ++n)
        entries += store::snapshotEntries(snapshot, n).size();
    if (failed) {
        state.SkipWithError("a voter failed");
        return false;
    }
    if (entries != static_cast<std::size_t>(recorded)) {
        state.SkipWithError("a vote reported recorded is missing from the file");
        return false;
    }
    if (!store::checkDataFiles(snapshot).sound()) {
        state.SkipWithError("the file is not sound");
        return false;
    }
    totals.gaveUp += gaveUp;
    totals.recorded += recorded;
    totals.flushes += flushes;
    totals.flushSeconds += flushSeconds;
    totals.seconds += seconds;
    totals.historyBytes += dir.historyBytes() - historyBefore;
    return true;
}

void runVoters(benchmark::State& state, const Voting& how) {
    Totals totals; // over every iteration
    for (auto _ : state) {
        const double before = totals.seconds;
        if (!runOnce(state, how, totals)) return;
        state.SetIterationTime(totals.seconds - before);
    }
    const auto recorded = static_cast<double>(totals.recorded);
    if (totals.seconds > 0) state.counters["votes_per_s"] = recorded / totals.seconds;
    if (totals.recorded > 0) {
        state.counters["flushes_per_vote"] = static_cast<double>(totals.flushes) / recorded;
        state.counters["flush_us_per_vote"] = totals.flushSeconds * 1e6 / recorded;
    }
    std::vector<std::int32_t>& times = totals.times;
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        state.counters["slowest_vote_ms"] = times.back() / 1000.0;
        state.counters["p99_vote_ms"] = times[times.size() * 99 / 100] / 1000.0;
    }
    state.counters["gave_up_waiting"] = static_cast<double>(totals.gaveUp);
}

void BM_OneProcessVotes(benchmark::State& state) {
    runVoters(state, {1, aloneVotes});
}
BENCHMARK(BM_OneProcessVotes)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SixteenProcessesVote(benchmark::State& state) {
    runVoters(state, {manyVoters, votesEach});
}
BENCHMARK(BM_SixteenProcessesVote)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SixteenProcessesBackToBack(benchmark::State& state) {
    runVoters(state, {manyVoters, backToBackEach, false});
}
BENCHMARK(BM_SixteenProcessesBackToBack)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Short runs without the history and with it, in turn (and in turn which
// goes first), so that both meet the same load on the disk.
void BM_OneProcessHistoryOffAndOn(benchmark::State& state) {
    Totals off, on;
    bool offFirst = true;
    for (auto _ : state) {
        const double before = off.seconds + on.seconds;
        for (const bool history : {!offFirst, offFirst}) {
            if (!runOnce(state, {1, historyVotes, true, history}, history ? on : off)) return;
        }
        offFirst = !offFirst;
        state.SetIterationTime(off.seconds + on.seconds - before);
    }
    if (off.seconds <= 0 || on.seconds <= 0 || on.recorded <= 0) return;
    state.counters["votes_per_s_off"] = static_cast<double>(off.recorded) / off.seconds;
    state.counters["votes_per_s_on"] = static_cast<double>(on.recorded) / on.seconds;
    state.counters["history_bytes_per_vote"] =
        static_cast<double>(on.historyBytes) / static_cast<double>(on.recorded);
    state.counters["history_bytes_off"] = static_cast<double>(off.historyBytes);
}
BENCHMARK(BM_OneProcessHistoryOffAndOn)
    ->UseManualTime()
    ->Iterations(16)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

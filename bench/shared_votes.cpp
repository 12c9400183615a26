// Two workstations' worth of voters, 2 x 4 processes, casting votes on the
// same 8 issues at once, each vote as issue browsing records it (the visit
// lock, the record read, the entry added under the header lock and flushed,
// the locks released). Run once on a local directory and once through two
// mounts of one network share, each half through its own mount:
//
//   BALLORUM_SHARED_DIRS=/mnt/a/dir:/mnt/b/dir bench_shared_votes
//
// (scripts/test-shared-fs --bench sets up two GlusterFS clients and runs
// it). Reports votes per second, the slowest vote and the 99th percentile,
// and the file-system calls of one vote, each a round trip to the server on
// a network share: lock and unlock calls, reads, writes, flushes, stats (and
// seeks to the end, for a file's length) and cache advice. The run fails if
// a vote reported recorded is missing.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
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

namespace {

using bench_support::readAll;

constexpr int halves = 2;
constexpr int votersPerHalf = 4;
constexpr int votesEach = 150;
constexpr std::uint16_t issueCount = 8;

using Clock = std::chrono::steady_clock;

// The calls a vote makes, in the order the counters are reported.
enum Call { lockCall, unlockCall, readCall, writeCall, flushCall, statCall, adviseCall, callKinds };
constexpr std::array<const char*, callKinds> callNames = {"lock",  "unlock", "read",  "write",
                                                          "flush", "stat",   "advise"};

// Each override counts first and then forwards, so failed and short calls count too. The counters
// need no locking, because each voter is a process of its own with its own instance, handed to the
// elect file through FileOptions::sys.
class CountingSysCalls : public platform::SysCalls {
  public:
    std::array<long, callKinds> count{};

    ssize_t pread(int fd, void* buf, std::size_t n, off_t offset) override {
        ++count[readCall];
        return SysCalls::pread(fd, buf, n, offset);
    }
    ssize_t pwrite(int fd, const void* buf, std::size_t n, off_t offset) override {
        ++count[writeCall];
        return SysCalls::pwrite(fd, buf, n, offset);
    }
    int fcntlLock(int fd, int command, struct flock* lock) override {
        // A lock request counts even when it is refused, so a voter that has to ask again raises
        // the locks per vote.
        ++count[lock->l_type == F_UNLCK ? unlockCall : lockCall];
        return SysCalls::fcntlLock(fd, command, lock);
    }
    int fdatasync(int fd) override {
        ++count[flushCall];
        return SysCalls::fdatasync(fd);
    }
    int fstat(int fd, struct stat* info) override {
        ++count[statCall];
        return SysCalls::fstat(fd, info);
    }
    // A file's length, asked for by a seek to its end: a stat's round trip.
    off_t lseek(int fd, off_t offset, int whence) override {
        ++count[statCall];
        return SysCalls::lseek(fd, offset, whence);
    }
    int fadvise(int fd, off_t offset, off_t length, int advice) override {
        ++count[adviseCall];
        return SysCalls::fadvise(fd, offset, length, advice);
    }
};

// One directory seen through a mount: where a half's voters work.
std::string electPath(const std::string& dir) {
    return dir + "/bl_elects.dat";
}

// Leaves a new elect file with one category and the eight issues castVotes draws from. Removing
// the old files keeps the votes of the previous pass out of the count checked in runHalves; a
// missing file is no error. The ElectFile is local and gone before any voter is forked, so each
// voter opens the file for itself.
void prepare(const std::string& dir) {
    std::filesystem::create_directories(dir);
    std::filesystem::remove(electPath(dir));
    std::filesystem::remove(dir + "/bl_cats.dat");
    store::ElectFile elect;
    elect.openElectFile(electPath(dir));
    store::CategoriesFile cats;
    store::CategoryTexts texts = cats.loadCategories(dir + "/bl_cats.dat", 0);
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

// A default report means failure, since castVotes sets ran only at its end. micros holds one time
// for each recorded vote, so its size is also their number; in a finished report it and gaveUp add
// up to votesEach.
struct VoterReport {
    long ran = 0;
    long gaveUp = 0;
    std::array<long, callKinds> calls{};
    std::vector<std::int32_t> micros;
};

VoterReport castVotes(const std::string& dir, int voter) {
    CountingSysCalls sys;
    store::FileOptions options;
    options.sys = &sys;
    store::ElectFile elect;
    elect.openElectFile(electPath(dir), options);
    // The fixed seed gives each voter its own sequence of draws, the same in every pass and on
    // every directory.
    std::mt19937 random(static_cast<std::mt19937::result_type>(voter + 1));
    const platform::WaitPolicy visitWait{std::chrono::milliseconds{5000},
                                         std::chrono::milliseconds{1},
                                         std::chrono::milliseconds{20}};
    VoterReport report;
    // Drops the calls made by opening the file, so the counts cover the voting loop alone.
    sys.count = {};
    for (int v = 0; v < votesEach; ++v) {
        const auto n = static_cast<std::uint16_t>(1 + random() % issueCount);
        // Voter 7's last vote gets account 7 * 1000 + 149 = 7149. No account occurs twice in a
        // pass as long as votesEach is at most 1000, and voter numbers up to 65 keep the result
        // within 16 bits.
        const auto account = static_cast<std::uint16_t>(voter * 1000 + v);
        const std::int16_t value = random() % 2 == 0 ? 1 : -1;
        const auto start = Clock::now();
        // The clock already runs, so waiting here is part of the vote's time. The lock object
        // lives to the end of the pass, after the time is taken, so its release is not timed,
        // though its calls are counted.
        store::RecordLock lock = elect.tryVisitLock(n, visitWait);
        if (!lock.held()) {
            ++report.gaveUp;
            continue;
        }
        (void)elect.readElectRecord(n);
        const store::ElectChange added =
            elect.addVoterEntry(n, value, account, [value](store::IssueRecord& fresh) {
                store::countVote(fresh, value);
            });
        if (added.status == store::Outcome::busy) {
            ++report.gaveUp;
            continue;
        }
        // Busy was dealt with above as a vote given up. Whatever else is not success ends this
        // voter with an empty report, which runHalves takes as a failure.
        if (!added) return {};
        report.micros.push_back(static_cast<std::int32_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count()));
    }
    report.calls = sys.count;
    report.ran = 1;
    return report;
}

// receiveReport reads the same three parts in the same order. Raw longs will do, because the
// reader is the process this one was forked from. The times of 150 votes take 600 bytes, so the
// whole fits well within a Linux pipe's buffer and a voter can finish before the parent reads its
// report.
bool sendReport(int fd, const VoterReport& report) {
    const long head[3] = {report.ran, report.gaveUp, static_cast<long>(report.micros.size())};
    const auto bytes = static_cast<ssize_t>(report.micros.size() * sizeof(std::int32_t));
    return write(fd, head, sizeof head) == sizeof head &&
           write(fd, report.calls.data(), sizeof report.calls) ==
               static_cast<ssize_t>(sizeof report.calls) &&
           write(fd, report.micros.data(), static_cast<std::size_t>(bytes)) == bytes;
}

VoterReport receiveReport(int fd) {
    long head[3] = {0, 0, 0};
    VoterReport report;
    // The count is checked before it sizes the vector, so a garbled head cannot ask for a huge
    // allocation. A voter that died early gives a short read and so an empty report.
    if (!readAll(fd, head, sizeof head) || head[2] < 0 || head[2] > 1000000 ||
        !readAll(fd, report.calls.data(), sizeof report.calls))
        return {};
    report.micros.resize(static_cast<std::size_t>(head[2]));
    if (!readAll(fd, report.micros.data(), report.micros.size() * sizeof(std::int32_t))) return {};
    report.ran = head[0];
    report.gaveUp = head[1];
    return report;
}

// dirs[h] is where half h works; all name one directory.
void runHalves(benchmark::State& state, const std::array<std::string, halves>& dirs) {
    std::vector<std::int32_t> times;
    std::array<long, callKinds> callsInAll{};
    long recordedInAll = 0, gaveUpInAll = 0;
    for (auto _ : state) {
        // Done before the clock starts, and through the first directory; the check below reads
        // through the second, so it also sees whether one mount shows what was written through the
        // other.
        prepare(dirs[0]);
        std::vector<int> reports;
        std::vector<pid_t> children;
        const auto start = Clock::now();
        for (int p = 0; p < halves * votersPerHalf; ++p) {
            int fds[2];
            if (pipe(fds) != 0) std::abort();
            const pid_t pid = fork();
            if (pid == 0) {
                close(fds[0]);
                VoterReport report;
                // An exception leaving this block would carry the child on into the parent's
                // benchmark code. Caught, it leaves the empty report, which is still sent.
                try {
                    report = castVotes(dirs[static_cast<std::size_t>(p / votersPerHalf)], p);
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "voter %d: %s\n", p, e.what());
                }
                // _exit skips the exit handlers and the stdio buffers copied from the parent,
                // whose pending output would otherwise appear twice.
                if (!sendReport(fds[1], report)) _exit(2);
                _exit(report.ran != 0 ? 0 : 1);
            }
            // Must come before the next fork: a later voter that inherited this write end would
            // keep the pipe open, and readAll would not see its end when this voter died early.
            close(fds[1]);
            reports.push_back(fds[0]);
            children.push_back(pid);
        }
        long recorded = 0;
        bool failed = false;
        for (std::size_t p = 0; p < children.size(); ++p) {
            const VoterReport report = receiveReport(reports[p]);
            close(reports[p]);
            int status = 0;
            waitpid(children[p], &status, 0);
            // A failure is acted on after the loop, so the remaining voters are still read and
            // reaped.
            failed = failed || report.ran == 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
            gaveUpInAll += report.gaveUp;
            recorded += static_cast<long>(report.micros.size());
            for (std::size_t c = 0; c < callKinds; ++c)
                callsInAll[c] += report.calls[c];
            times.insert(times.end(), report.micros.begin(), report.micros.end());
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        recordedInAll += recorded;
        if (failed) return state.SkipWithError("a voter failed");
        const store::DataSnapshot snapshot =
            store::readDataFiles(electPath(dirs[1]), dirs[1] + "/bl_cats.dat");
        std::size_t entries = 0;
        for (std::uint16_t n = 1; n <= issueCount; ++n)
            entries += store::snapshotEntries(snapshot, n).size();
        // With no vote given up, both sides are 8 * 150 = 1200. One entry too many fails the run
        // just as one too few does.
        if (entries != static_cast<std::size_t>(recorded))
            return state.SkipWithError("a vote reported recorded is missing from the file");
        if (!store::checkDataFiles(snapshot).sound())
            return state.SkipWithError("the file is not sound");
        // Assigned anew in each pass, so the last pass's rate is reported; the figures after the
        // loop cover all passes together.
        state.counters["votes_per_s"] = static_cast<double>(recorded) / seconds;
    }
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        state.counters["slowest_vote_ms"] = times.back() / 1000.0;
        // The index rounds down and stays below the size: 2400 times give 2400 * 99 / 100 = 2376.
        state.counters["p99_vote_ms"] = times[times.size() * 99 / 100] / 1000.0;
    }
    state.counters["gave_up_waiting"] = static_cast<double>(gaveUpInAll);
    // Per recorded vote (the calls of votes that gave up are counted too).
    for (std::size_t c = 0; c < callKinds; ++c) {
        state.counters[std::string(callNames[c]) + "_per_vote"] =
            recordedInAll > 0
                ? static_cast<double>(callsInAll[c]) / static_cast<double>(recordedInAll)
                : 0;
    }
}

void BM_TwoByFourLocal(benchmark::State& state) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ballorum-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real path from here on.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    runHalves(state, {pattern, pattern});
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
}
// Manual time, because the votes run in child processes and the preparation and checks are not to
// count.
BENCHMARK(BM_TwoByFourLocal)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_TwoByFourThroughTwoMounts(benchmark::State& state) {
    const char* shared = std::getenv("BALLORUM_SHARED_DIRS");
    const std::string dirs = shared != nullptr ? shared : "";
    const std::size_t colon = dirs.find(':');
    if (colon == std::string::npos) {
        state.SkipWithError("set BALLORUM_SHARED_DIRS=DIR-THROUGH-MOUNT-A:DIR-THROUGH-MOUNT-B");
        for (auto _ : state) {
        }
        return;
    }
    runHalves(state, {dirs.substr(0, colon), dirs.substr(colon + 1)});
}
BENCHMARK(BM_TwoByFourThroughTwoMounts)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

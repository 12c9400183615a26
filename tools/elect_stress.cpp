// elect_stress [--tag TAG] [--flush-reports] [--crash WORKER:POINT:FAULT]
//              DATADIR PROCESSES OPERATIONS
// Several processes create issues in several categories, invite, vote and
// settle on the same elect file at once, each OPERATIONS times, through the
// real file operations. Each process reports every change it made (after it
// was flushed) to the parent through a pipe; when all have ended, the parent
// takes the header lock (which completes a change cut short) and checks the
// files with the integrity check and that every reported invitation and
// vote is in the file. An issue whose record was reused after it was settled
// is gone by design. Prints a summary line; exits 1 on any loss or fault,
// 2 on bad arguments.
//
// --flush-reports: each report goes to the parent before the next
// operation, and each change is announced before it is made, so that the
// loss check stays exact when a worker dies: only the one change it had
// announced and not finished may be in the file or not.
// --crash W:K:F (implies --flush-reports): worker W's system calls go wrong
// at its K-th write or flush (F: kill, torn, error or dead, see
// platform/faulty_sys_calls.h). The worker's end is then no fault; every
// other worker must go on, finding the file whole.
//
// Several runs may share one directory at once (one on each client of a
// network share): each works only on the issues it created, which carry its
// tag, and checks only those. The final check reads the files under the
// header lock, so another run's change is never seen half-way.

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/faulty_sys_calls.h"
#include "store/categories_file.h"
#include "store/data_paths.h"
#include "store/elect_check.h"
#include "store/elect_file.h"
#include "store/outcome_text.h"

namespace {

constexpr int maxProcesses = 64;
constexpr long maxOperations = 1000000;
constexpr int accountsPerProcess = 40;
constexpr int baseCategories = 4;
constexpr std::size_t hotIssues = 3; // the front of a worker's known issues

constexpr std::size_t maxTag = 8;

struct CrashPoint {
    int worker = -1; // none
    long point = 0;
    platform::Fault fault = platform::Fault::none;
};

struct Options {
    std::string tag;
    bool flushReports = false;
    CrashPoint crash;
    std::string dataDir;
    int processes = 0;
    long operations = 0;
};

bool parseCount(const char* text, long low, long high, long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && value >= low && value <= high;
}

// A tag names one run's work in the reports and the question texts, which
// are split at blanks: letters and digits only.
bool validTag(const std::string& tag) {
    return !tag.empty() && tag.size() <= maxTag &&
           std::all_of(tag.begin(), tag.end(), [](unsigned char c) { return std::isalnum(c); });
}

// "W:K:F": worker W, point K (from 1), fault F.
bool parseCrash(const std::string& text, CrashPoint& crash) {
    const std::size_t first = text.find(':'), second = text.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) return false;
    long worker = 0;
    return parseCount(text.substr(0, first).c_str(), 0, maxProcesses - 1, worker) &&
           parseCount(text.substr(first + 1, second - first - 1).c_str(), 1, 1L << 40,
                      crash.point) &&
           platform::parseFault(text.substr(second + 1).c_str(), crash.fault) &&
           crash.fault != platform::Fault::none && (crash.worker = static_cast<int>(worker)) >= 0;
}

bool parseOptions(int argc, char** argv, Options& options) {
    while (argc > 1 && std::strncmp(argv[1], "--", 2) == 0) {
        const std::string option = argv[1];
        if (option == "--flush-reports") {
            options.flushReports = true;
            --argc;
            ++argv;
            continue;
        }
        if (argc < 3) return false;
        if (option == "--tag") {
            options.tag = argv[2];
            if (!validTag(options.tag)) return false;
        } else if (option == "--crash") {
            if (!parseCrash(argv[2], options.crash)) return false;
            options.flushReports = true;
        } else {
            return false;
        }
        argc -= 2;
        argv += 2;
    }
    long processes = 0;
    if (argc != 4 || !parseCount(argv[2], 1, maxProcesses, processes) ||
        !parseCount(argv[3], 0, maxOperations, options.operations)) {
        return false;
    }
    options.dataDir = argv[1];
    options.processes = static_cast<int>(processes);
    return options.crash.worker < options.processes;
}

// An issue a worker knows of, by its record number and the unique tag that
// is its question text.
struct KnownIssue {
    std::uint16_t n = 0;
    std::string tag;
    std::uint16_t kind = 0;
    std::uint16_t outcomes = 1;
};

struct Counts {
    long created = 0, invitations = 0, votes = 0, settled = 0, busy = 0, inUse = 0;
};

// One process of the run. Reports lines to out:
//   C tag n   issue created        E tag account value   entry recorded
//   S tag     issue settled        B / U                 header busy / issue in use
//   F text    a failure; the worker stops
//   P count   the writes and flushes the worker made, at its end
// and, with flushed reports, around every change:
//   I line    the change about to be made (line as its report would be, or
//             K for a category)
//   D         the change announced last has ended, made or not
class Worker {
  public:
    Worker(const store::DataPaths& paths, std::string run, int process, int out, bool flushReports,
           const CrashPoint& crash)
        : paths_(paths), run_(std::move(run)), process_(process), out_(out),
          flushReports_(flushReports),
          sys_(crash.worker == process ? crash.fault : platform::Fault::none, crash.point),
          random_(static_cast<std::mt19937::result_type>(12345 + process)) {}

    int run(long operations) {
        try {
            const store::FileOptions options{&sys_, {}};
            failUnlessDone(elect_.openElectFile(paths_.electsPath, options).status);
            store::CategoryTexts texts =
                cats_.loadCategories(paths_.catsPath, elect_.categoryCount(), options);
            // Every worker creates a category at the same moment as the others.
            announce("K");
            if (cats_
                    .appendCategory(elect_, texts,
                                    "Stress " + run_ + " " + std::to_string(process_))
                    .status == store::Outcome::busy)
                failUnlessDone(store::Outcome::busy);
            ended();
            for (long i = 0; i < operations; ++i)
                step();
        } catch (const std::exception& e) {
            report(std::string("F ") + e.what());
            report("P " + std::to_string(sys_.points()));
            flushReport();
            return 1;
        }
        report("P " + std::to_string(sys_.points()));
        flushReport();
        return 0;
    }

  private:
    // A busy header lock abandons the step, as it would a workstation's.
    bool busy(store::Outcome status) {
        if (status != store::Outcome::busy) return false;
        ended();
        report("B");
        return true;
    }
    // Where nothing but done may follow, anything else is the worker's failure.
    static void failUnlessDone(store::Outcome status) {
        if (status != store::Outcome::done)
            throw std::runtime_error(std::string(store::outcomeText(status)));
    }

    int below(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

    void step() {
        const int roll = below(100);
        if (known_.empty() || roll < 5) return create();
        if (roll < 10) return discover();
        if (roll < 15) return settle();
        entry(roll < 45);
    }

    std::uint16_t account() {
        return static_cast<std::uint16_t>((process_ + 1) * 1000 + below(accountsPerProcess));
    }

    void create() {
        const std::uint16_t categories = elect_.categoryCount();
        if (categories == 0) return;
        KnownIssue issue;
        issue.tag = run_ + "-p" + std::to_string(process_) + "-" + std::to_string(sequence_++);
        issue.kind = below(2) == 0 ? store::kindYesNo : store::kindSelection;
        issue.outcomes =
            issue.kind == store::kindSelection ? static_cast<std::uint16_t>(2 + below(5)) : 1;
        store::IssueRecord record{};
        record.category = static_cast<std::uint16_t>(below(categories));
        record.kind = issue.kind;
        record.author = static_cast<std::uint16_t>((process_ + 1) * 1000);
        record.outcomeCount = issue.outcomes;
        record.winningOutcome = 1;
        record.votesPerVoter = 3;
        store::setIssueText(record, issue.tag);
        announce("C " + issue.tag);
        const store::ElectChange linked = elect_.linkNewIssue(record);
        if (busy(linked.status)) return;
        failUnlessDone(linked.status);
        issue.n = linked.issueNumber;
        report("C " + issue.tag + " " + std::to_string(issue.n));
        ended();
        known_.push_back(issue);
    }

    // The first issues of category 0's or 1's list become the front of what
    // this worker knows: all workers meet there, so these issues take many
    // entries from many processes. They are read from the file once the
    // header lock has been taken (which writes into the file what others
    // made meanwhile): under the lock a change not yet made shows too.
    void discover() {
        std::vector<KnownIssue> found;
        {
            {
                store::ElectLock lock(elect_);
                if (busy(lock.held() ? store::Outcome::done : store::Outcome::busy)) return;
            }
            const std::optional<store::ElectHeader> read = elect_.readElectHeader();
            if (busy(read ? store::Outcome::done : store::Outcome::busy)) return;
            const store::ElectHeader header = *read;
            const std::uint16_t c =
                static_cast<std::uint16_t>(below(std::min<int>(2, elect_.categoryCount())));
            std::uint16_t n = header.listHead[c];
            for (int i = 0; i < 4 && n != 0 && n <= header.lastRecord; ++i) {
                const store::IssueRecord issue = elect_.readElectRecord(n);
                const std::string tag = store::issueText(issue);
                if (tag.starts_with(run_ + "-"))
                    found.push_back(KnownIssue{n, tag, issue.kind, issue.outcomeCount});
                n = issue.next;
            }
        }
        for (const KnownIssue& old : known_) {
            if (std::none_of(found.begin(), found.end(),
                             [&](const KnownIssue& f) { return f.tag == old.tag; }))
                found.push_back(old);
        }
        known_ = std::move(found);
    }

    std::size_t pickTarget(bool hot) {
        const std::size_t front = std::min(hotIssues, known_.size());
        if (hot || known_.size() == front)
            return static_cast<std::size_t>(below(static_cast<int>(front)));
        return front + static_cast<std::size_t>(below(static_cast<int>(known_.size() - front)));
    }

    // Takes the visit lock of known issue i and checks that its record still
    // holds it; an issue settled (or its record reused) meanwhile is dropped.
    bool visit(std::size_t i, store::RecordLock& lock) {
        // A short wait, as a workstation would for an issue shown elsewhere.
        using std::chrono::milliseconds;
        lock = elect_.tryVisitLock(
            known_[i].n, platform::WaitPolicy{milliseconds{20}, milliseconds{1}, milliseconds{4}});
        if (lock.inUse()) {
            report("U");
            return false;
        }
        const store::IssueRecord issue = elect_.readElectRecord(known_[i].n);
        if (issue.issueNumber == known_[i].n && !store::isSettled(issue) &&
            store::issueText(issue) == known_[i].tag) {
            return true;
        }
        known_.erase(known_.begin() + static_cast<std::ptrdiff_t>(i));
        return false;
    }

    void entry(bool invitation) {
        const std::size_t i = pickTarget(below(100) < 85);
        store::RecordLock lock;
        if (!visit(i, lock)) return;
        const KnownIssue& issue = known_[i];
        std::int16_t value = 0;
        if (!invitation) {
            value = issue.kind == store::kindYesNo
                        ? static_cast<std::int16_t>(below(2) == 0 ? 1 : -1)
                        : static_cast<std::int16_t>(1 + below(issue.outcomes));
        }
        const std::uint16_t voter = account();
        const std::string line =
            "E " + issue.tag + " " + std::to_string(voter) + " " + std::to_string(value);
        announce(line);
        const store::ElectChange recorded =
            elect_.addVoterEntry(issue.n, value, voter, [value](store::IssueRecord& fresh) {
                store::countVote(fresh, value);
            });
        if (busy(recorded.status)) return;
        if (recorded.status == store::Outcome::issueFull ||
            recorded.status == store::Outcome::fileFull)
            failUnlessDone(recorded.status);
        if (recorded) report(line);
        ended();
    }

    void settle() {
        const std::size_t i = pickTarget(below(100) < 10);
        store::RecordLock lock;
        if (!visit(i, lock)) return;
        const std::string tag = known_[i].tag;
        const auto verdict = static_cast<std::uint16_t>(1 + below(3));
        announce("S " + tag);
        const store::ElectChange settled = elect_.settleIssue(known_[i].n, verdict, 1);
        if (busy(settled.status)) return;
        if (settled) report("S " + tag);
        ended();
        known_.erase(known_.begin() + static_cast<std::ptrdiff_t>(i));
    }

    void report(const std::string& line) {
        pending_ += line;
        pending_ += '\n';
        if (flushReports_ || pending_.size() > 4096) flushReport();
    }

    // With flushed reports, a change is announced before it is made and its
    // end reported after, so that one cut short is known for what it is.
    void announce(const std::string& line) {
        if (flushReports_) report("I " + line);
    }
    void ended() {
        if (flushReports_) report("D");
    }

    void flushReport() {
        std::size_t done = 0;
        while (done < pending_.size()) {
            const ssize_t wrote = ::write(out_, pending_.data() + done, pending_.size() - done);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) break;
            done += static_cast<std::size_t>(wrote);
        }
        pending_.clear();
    }

    const store::DataPaths& paths_;
    const std::string run_;
    const int process_;
    const int out_;
    const bool flushReports_;
    platform::FaultySysCalls sys_; // counts the points; goes wrong in the crash worker
    std::mt19937 random_;
    store::ElectFile elect_;
    store::CategoriesFile cats_;
    std::vector<KnownIssue> known_;
    long sequence_ = 0;
    std::string pending_;
};

// What the workers reported about one issue.
struct IssueLog {
    std::uint16_t n = 0;
    bool settled = false;
    std::vector<std::pair<std::uint16_t, std::int16_t>> entries; // in each account's order
};

// The write errors a worker whose disk fails may end with.
bool isWriteFailure(const std::string& text) {
    return text == store::ElectWriteError().what() || text == store::CategoryWriteError().what();
}

class Verifier {
  public:
    explicit Verifier(std::size_t workers) : workers_(workers) {}

    std::vector<std::string> faults;
    Counts counts;

    void take(std::size_t worker, const std::string& line) {
        Reports& from = workers_.at(worker);
        std::istringstream in(line);
        std::string kind, tag;
        in >> kind;
        if (kind == "B") return void(++counts.busy);
        if (kind == "U") return void(++counts.inUse);
        if (kind == "I") return void(from.announced = line.substr(2));
        if (kind == "D") return from.announced.clear();
        if (kind == "P") return void(in >> from.points);
        if (kind == "F") {
            from.failure = line.substr(2);
            return;
        }
        in >> tag;
        if (kind == "C") {
            unsigned n = 0;
            in >> n;
            issues_[tag].n = static_cast<std::uint16_t>(n);
            ++counts.created;
        } else if (kind == "S") {
            issues_[tag].settled = true;
            ++counts.settled;
        } else if (kind == "E") {
            unsigned account = 0;
            int value = 0;
            in >> account >> value;
            issues_[tag].entries.emplace_back(static_cast<std::uint16_t>(account),
                                              static_cast<std::int16_t>(value));
            ++(value == 0 ? counts.invitations : counts.votes);
        } else {
            faults.push_back("unreadable report: " + line);
        }
    }

    // What worker reported of its own end: its failure, and the change it
    // announced and did not finish.
    const std::string& failure(std::size_t worker) const { return workers_.at(worker).failure; }
    const std::string& unfinished(std::size_t worker) const {
        return workers_.at(worker).announced;
    }
    long points(std::size_t worker) const { return workers_.at(worker).points; }

    // The change a crashed worker left unfinished ("C tag", "E tag account
    // value" or "S tag") may or may not be in the file.
    void allowUnfinished(const std::string& line) { unfinished_ = line; }

    // Checks the files; answers the number of issues gone by reuse, and the
    // most entries any issue took.
    long check(const store::DataSnapshot& snapshot, const std::string& run, std::size_t& largest) {
        const store::CheckResult result = store::checkDataFiles(snapshot);
        faults.insert(faults.end(), result.faults.begin(), result.faults.end());
        std::map<std::string, std::pair<std::uint16_t, bool>> inFile; // tag: record, settled
        for (std::uint16_t n : result.activeIssues)
            inFile[store::issueText(snapshot.records[n].issue())] = {n, false};
        for (std::uint16_t n : result.settledIssues)
            inFile[store::issueText(snapshot.records[n].issue())] = {n, true};
        std::istringstream unfinished(unfinished_);
        std::string kind, maybeTag;
        unfinished >> kind >> maybeTag;
        // Created, not yet reported (though other workers that found it in
        // a list may have reported entries in it).
        if (kind == "C" && inFile.contains(maybeTag) && issues_[maybeTag].n == 0)
            issues_[maybeTag].n = inFile[maybeTag].first;
        const std::string maybeSettled = kind == "S" ? maybeTag : "";
        if (kind == "E") {
            unsigned account = 0;
            int value = 0;
            unfinished >> account >> value;
            maybeEntry_ = {maybeTag,
                           {static_cast<std::uint16_t>(account), static_cast<std::int16_t>(value)}};
        }

        long reused = 0;
        largest = 0;
        for (const auto& [tag, log] : issues_) {
            largest = std::max(largest, expectedEntries(log).size());
            const auto found = inFile.find(tag);
            if (found == inFile.end()) {
                if (log.settled || tag == maybeSettled)
                    ++reused;
                else
                    faults.push_back("issue " + tag + " is lost");
                continue;
            }
            const auto [n, settled] = found->second;
            if (n != log.n)
                faults.push_back("issue " + tag + " moved to record " + std::to_string(n));
            if (settled != log.settled && tag != maybeSettled)
                faults.push_back("issue " + tag + (settled ? " is settled" : " is not settled"));
            compareEntries(tag, snapshot, n, log);
            inFile.erase(found);
        }
        for (const auto& [tag, where] : inFile)
            if (tag.starts_with(run + "-"))
                faults.push_back("issue " + tag + " was never reported");
        return reused;
    }

  private:
    // The entries an issue must hold: an account's vote fills its pending
    // invitation, and a repeated invitation reuses it.
    static std::vector<std::pair<std::uint16_t, std::int16_t>>
    expectedEntries(const IssueLog& log) {
        std::map<std::uint16_t, std::vector<std::int16_t>> byAccount;
        for (const auto& [account, value] : log.entries) {
            auto& values = byAccount[account];
            const auto pending = std::find(values.begin(), values.end(), 0);
            if (pending != values.end())
                *pending = value;
            else
                values.push_back(value);
        }
        std::vector<std::pair<std::uint16_t, std::int16_t>> expected;
        for (const auto& [account, values] : byAccount)
            for (std::int16_t value : values)
                expected.emplace_back(account, value);
        std::sort(expected.begin(), expected.end());
        return expected;
    }

    void compareEntries(const std::string& tag, const store::DataSnapshot& snapshot,
                        std::uint16_t n, const IssueLog& log) {
        std::vector<std::pair<std::uint16_t, std::int16_t>> actual;
        for (const store::VoterEntry& e : store::snapshotEntries(snapshot, n))
            actual.emplace_back(e.account, e.value);
        std::sort(actual.begin(), actual.end());
        auto expected = expectedEntries(log);
        if (actual != expected && maybeEntry_.first == tag) {
            // The unfinished entry, if it is there, counts as recorded.
            IssueLog with = log;
            with.entries.push_back(maybeEntry_.second);
            if (expectedEntries(with) == actual) expected = actual;
        }
        if (actual != expected) {
            faults.push_back("issue " + tag + " holds " + std::to_string(actual.size()) +
                             " entries, " + std::to_string(expected.size()) + " were recorded");
        }
        long ayes = 0, nays = 0;
        for (const auto& [account, value] : expected)
            (value > 0 ? ayes : nays) += value != 0;
        const store::IssueRecord& issue = snapshot.records[n].issue();
        if (issue.castCount != ayes || issue.nayCount != nays)
            faults.push_back("issue " + tag + " counts " + std::to_string(issue.castCount) + "/" +
                             std::to_string(issue.nayCount) + " votes, " + std::to_string(ayes) +
                             "/" + std::to_string(nays) + " were cast");
    }

    struct Reports {
        std::string announced; // the change announced and not yet ended
        std::string failure;
        long points = 0;
    };
    std::vector<Reports> workers_;
    std::string unfinished_;
    std::pair<std::string, std::pair<std::uint16_t, std::int16_t>> maybeEntry_;
    std::map<std::string, IssueLog> issues_;
};

// Makes sure the workers have categories to create issues in.
void prepareDirectory(const store::DataPaths& paths) {
    store::ElectFile elect;
    elect.openElectFile(paths.electsPath);
    store::CategoriesFile cats;
    store::CategoryTexts texts = cats.loadCategories(paths.catsPath, elect.categoryCount());
    for (int i = 0; i < baseCategories && elect.categoryCount() < baseCategories; ++i)
        cats.appendCategory(elect, texts, "Stress " + std::to_string(i));
}

// Reads every worker's reports until all pipes are closed.
void collect(std::vector<int>& pipes, Verifier& verifier) {
    std::vector<std::string> partial(pipes.size());
    std::size_t open = pipes.size();
    while (open > 0) {
        std::vector<pollfd> polls;
        for (int fd : pipes)
            polls.push_back(pollfd{fd, POLLIN, 0});
        if (::poll(polls.data(), polls.size(), -1) < 0) {
            if (errno == EINTR) continue;
            verifier.faults.push_back(std::string("poll: ") + std::strerror(errno));
            return;
        }
        for (std::size_t i = 0; i < pipes.size(); ++i) {
            if (pipes[i] < 0 || polls[i].revents == 0) continue;
            char buffer[8192];
            const ssize_t got = ::read(pipes[i], buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                ::close(pipes[i]);
                pipes[i] = -1;
                --open;
                continue;
            }
            partial[i].append(buffer, static_cast<std::size_t>(got));
            std::size_t start = 0;
            for (std::size_t end; (end = partial[i].find('\n', start)) != std::string::npos;
                 start = end + 1)
                verifier.take(i, partial[i].substr(start, end - start));
            partial[i].erase(0, start);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "Usage:  elect_stress [--tag TAG] [--flush-reports] [--crash W:K:FAULT]\n"
                     "                     DATADIR PROCESSES(1-%d) OPERATIONS\n"
                     "        TAG: up to %zu letters and digits; W: a worker (from 0); K: its\n"
                     "        write or flush (from 1); FAULT: kill, torn, error or dead\n",
                     maxProcesses, maxTag);
        return 2;
    }
    const store::DataPaths paths = store::DataPaths::fromDataDir(options.dataDir);
    // Tags of this run are unique in the file, also after earlier runs and
    // beside other runs now.
    const std::string run =
        options.tag + "r" + std::to_string(::getpid()) + "." + std::to_string(std::time(nullptr));
    try {
        prepareDirectory(paths);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "elect_stress: %s: %s\n", options.dataDir.c_str(), e.what());
        return 2;
    }

    std::fflush(nullptr);
    // Every worker waits on this pipe until all are started, so they all
    // work at the same time.
    int start[2];
    if (::pipe(start) != 0) {
        std::perror("elect_stress: pipe");
        return 2;
    }
    std::vector<int> pipes;
    std::vector<pid_t> workers;
    for (int p = 0; p < options.processes; ++p) {
        int fds[2];
        if (::pipe(fds) != 0) {
            std::perror("elect_stress: pipe");
            return 2;
        }
        const pid_t pid = ::fork();
        if (pid < 0) {
            std::perror("elect_stress: fork");
            return 2;
        }
        if (pid == 0) {
            ::close(fds[0]);
            for (int fd : pipes)
                ::close(fd);
            ::close(start[1]);
            char go = 0;
            while (::read(start[0], &go, 1) < 0 && errno == EINTR) {
            }
            ::close(start[0]);
            Worker worker(paths, run, p, fds[1], options.flushReports, options.crash);
            ::_exit(worker.run(options.operations));
        }
        ::close(fds[1]);
        pipes.push_back(fds[0]);
        workers.push_back(pid);
    }
    ::close(start[0]);
    ::close(start[1]); // all workers go

    Verifier verifier(workers.size());
    collect(pipes, verifier);
    const CrashPoint& crash = options.crash;
    bool struck = false;
    for (std::size_t p = 0; p < workers.size(); ++p) {
        int status = 0;
        while (::waitpid(workers[p], &status, 0) < 0 && errno == EINTR) {
        }
        const std::string& failure = verifier.failure(p);
        const bool crashed = static_cast<int>(p) == crash.worker;
        if (crashed) {
            const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            struck = killed || verifier.points(p) >= crash.point;
            // The crashed worker may die, or stop at a write error; its
            // unfinished change may or may not be in the file.
            if ((killed || isWriteFailure(failure)) && struck) {
                verifier.allowUnfinished(verifier.unfinished(p));
                continue;
            }
        }
        if (!failure.empty()) verifier.faults.push_back("worker failed: " + failure);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            verifier.faults.push_back("worker " + std::to_string(p) + " ended abnormally");
    }

    long reused = 0;
    std::size_t largest = 0;
    try {
        // The next holder of the header lock: it completes a change cut short.
        store::ElectFile next;
        next.recoverElectFile(paths.electsPath);
        reused =
            verifier.check(store::readDataFiles(paths.electsPath, paths.catsPath), run, largest);
    } catch (const std::exception& e) {
        verifier.faults.push_back(e.what());
    }
    for (const std::string& fault : verifier.faults)
        std::printf("%s\n", fault.c_str());
    if (options.flushReports) {
        std::printf("elect_stress: worker points:");
        for (std::size_t p = 0; p < workers.size(); ++p)
            std::printf(" %ld", verifier.points(p));
        std::printf("\n");
    }
    if (crash.worker >= 0)
        std::printf("elect_stress: crash of worker %d (%s at point %ld): %s\n", crash.worker,
                    platform::faultName(crash.fault), crash.point,
                    struck ? "struck" : "not reached");
    const Counts& c = verifier.counts;
    std::printf(
        "elect_stress%s%s: %d processes x %ld operations: %ld issues created, %ld invitations, "
        "%ld votes, %ld settled (%ld records reused), %ld busy, %ld in use; largest issue "
        "%zu entries; %zu faults: %s\n",
        options.tag.empty() ? "" : " ", options.tag.c_str(), options.processes, options.operations,
        c.created, c.invitations, c.votes, c.settled, reused, c.busy, c.inUse, largest,
        verifier.faults.size(), verifier.faults.empty() ? "sound" : "NOT SOUND");
    return verifier.faults.empty() ? 0 : 1;
}

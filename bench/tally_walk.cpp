// An issue with 20,000 voter entries (8 in the issue, the rest in 313
// extension records): the browse's entries walk with tallyEntry for every
// entry, then the "Tally" window drawn once on the in-memory terminal.
// Against a plain loop that reads the same 314 records with pread.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "issues/tally.h"
#include "platform/clock.h"
#include "program/workstation.h"
#include "store/account_record.h"
#include "store/elect_file.h"
#include "store/voter_line.h"
#include "terminal/test_screen.h"
#include "tv/program.h"

namespace {

// Has to fit the issue's 16-bit entryCount. A change here needs the number of extensions worked
// out again: 19,992 entries fill 312 of them and 24 places of the last.
constexpr std::size_t entries = 20000;
constexpr std::uint16_t extensions = 313; // ceil((20,000 - 8) / 64)
constexpr std::uint16_t accounts = 256;

// Accounts repeat every 256 entries and values every 3, so an account does not keep one value:
// entry 0 is account 0 with -1, entry 256 is account 0 with 0.
store::VoterEntry entryAt(std::size_t i) {
    store::VoterEntry e;
    e.account = static_cast<std::uint16_t>(i % accounts);
    e.value = static_cast<std::int16_t>(static_cast<int>(i % 3) - 1); // nay, invitation, aye
    return e;
}

// bl_elects.dat with issue 1 and its extensions in records 2 to 314.
class BigIssue {
  public:
    // Records are written in order, so a record's number is its place in the file: 0 the header, 1
    // the issue, then the extensions. The one buffer is cleared before each reuse, or bytes of the
    // previous record would stay in it.
    BigIssue() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ballorum-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        dir_ = pattern;
        std::ofstream out(dir_ + "/bl_elects.dat", std::ios::binary);
        store::ElectRecordBuffer record;
        record.header().lastRecord = extensions + 1;
        record.header().categoryCount = 1;
        record.header().listHead[0] = record.header().listTail[0] = 1;
        record.header().activeCount = 1;
        write(out, record);

        record.clear();
        store::IssueRecord& issue = record.issue();
        issue.issueNumber = 1;
        issue.firstExtension = 2;
        issue.outcomeCount = 1;
        issue.entryCount = static_cast<std::uint16_t>(entries);
        for (std::size_t i = 0; i < store::inlineEntries; ++i)
            issue.entries[i] = entryAt(i);
        store::setIssueText(issue, "Shall the tally be quick?");
        write(out, record);

        for (std::uint16_t k = 0; k < extensions; ++k) {
            record.clear();
            store::ExtensionRecord& extension = record.extension();
            extension.prev = static_cast<std::uint16_t>(k + 1);
            // Extension k is record k + 2. The first has prev 1, the issue itself, and next 3; the
            // last, k = 312, is record 314 with prev 313 and a next of 0 to end the chain.
            extension.next = k + 1 == extensions ? 0 : static_cast<std::uint16_t>(k + 3);
            for (std::size_t j = 0; j < store::extensionEntries; ++j) {
                // The last extension starts at entry 8 + 312 * 64 = 19,976, so its places from j =
                // 24 on are past the end and stay cleared.
                const std::size_t i = store::inlineEntries + k * store::extensionEntries + j;
                if (i < entries) extension.entries[j] = entryAt(i);
            }
            write(out, record);
        }
    }
    ~BigIssue() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    const std::string& dir() const { return dir_; }

  private:
    static void write(std::ofstream& out, const store::ElectRecordBuffer& record) {
        out.write(reinterpret_cast<const char*>(record.bytes().data()), store::electRecordSize);
    }
    std::string dir_;
};

// Built at the first call and shared by all the benchmarks here, so none of them may change the
// file. The directory is removed when the program exits normally.
const BigIssue& bigIssue() {
    static const BigIssue issue;
    return issue;
}

// A logged-in workstation with every account named, and issue 1 as read.
struct Visit {
    // Declared before ws, which is constructed with it; members are initialised in the order of
    // their declaration.
    platform::FixedClock clock{1700000000};
    Workstation ws{store::DataPaths::fromDataDir(bigIssue().dir()), clock};
    Visit() {
        ws.elect.openElectFile(ws.paths.electsPath);
        ws.currentUser.accountNumber = 1;
        std::vector<store::AccountRecord> records(accounts);
        for (std::uint16_t n = 0; n < accounts; ++n)
            records[n].setName("Voter number " + std::to_string(n));
        ws.rebuildVoterLines(records);
        issue = ws.elect.readElectRecord(1);
    }
    store::IssueRecord issue{};
    // Clears the tally first so that repeated walks do not add up: BM_EntriesWalk expects the
    // lines of a single walk after its loop. A walk cut short aborts, as its time would look too
    // good.
    void walk() {
        ws.tally.resetCounts();
        ws.tally.leaveIssue();
        const store::Outcome walked = ws.elect.forEachVoterEntry(
            issue, [&](std::size_t i, const store::VoterEntry& e) { tallyEntry(ws, issue, e, i); });
        if (walked != store::Outcome::done) std::abort();
    }
};

struct Terminal {
    TTestScreen screen{80, 25};
    TApplication app{screen, TProgInit{&TProgram::initStatusLine, &TProgram::initMenuBar,
                                       &TProgram::initDeskTop}};
    // The window built, drawn once and closed: with no input it ends there.
    void showTallyOnce(Visit& visit) {
        // The exception is the expected way out of the window, and catching it here lets the same
        // application show the window again in the next pass.
        try {
            showTally(app, visit.ws, visit.issue);
        } catch (const TInputExhausted&) {
        }
    }
    bool showsLines() const {
        return screen.text().find("  1 Voter number 0") != std::string::npos;
    }
};

// The walk as the browse does it, the lines sorted as the window wants them.
void BM_EntriesWalk(benchmark::State& state) {
    Visit visit;
    for (auto _ : state) {
        visit.walk();
        // Asked for inside the loop, so any work tallyLines does for its answer is timed too.
        benchmark::DoNotOptimize(visit.ws.tally.tallyLines().getCount());
    }
    if (visit.ws.tally.tallyLines().getCount() != static_cast<int>(entries))
        state.SkipWithError("the walk missed entries");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * entries);
}
BENCHMARK(BM_EntriesWalk)->Unit(benchmark::kMillisecond);

void BM_TallyWindowOnly(benchmark::State& state) {
    Visit visit;
    // Walked once outside the timed loop, which leaves the window's cost alone.
    visit.walk();
    Terminal terminal;
    for (auto _ : state)
        terminal.showTallyOnce(visit);
    if (!terminal.showsLines()) state.SkipWithError("the window did not show the lines");
}
BENCHMARK(BM_TallyWindowOnly)->Unit(benchmark::kMillisecond);

// From the issue's record to the tally on the screen.
void BM_EntriesWalkThenTallyWindow(benchmark::State& state) {
    Visit visit;
    Terminal terminal;
    for (auto _ : state) {
        visit.walk();
        terminal.showTallyOnce(visit);
    }
    if (!terminal.showsLines()) state.SkipWithError("the window did not show the lines");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * entries);
}
BENCHMARK(BM_EntriesWalkThenTallyWindow)->Unit(benchmark::kMillisecond);

// The same 314 records read with pread, their entries summed.
void BM_PlainRecordReads(benchmark::State& state) {
    const int fd = open((bigIssue().dir() + "/bl_elects.dat").c_str(), O_RDONLY);
    if (fd < 0) std::abort();
    unsigned char record[store::electRecordSize];
    long sum = 0;
    for (auto _ : state) {
        // Starts again in each pass, so the sum stays that of one reading of the file.
        sum = 0;
        for (unsigned n = 1; n <= extensions + 1u; ++n) {
            if (pread(fd, record, sizeof record, static_cast<off_t>(n) * sizeof record) !=
                static_cast<ssize_t>(sizeof record))
                std::abort();
            // The issue's 8 entries start at byte 32, an extension's 64 after the 4 bytes of prev
            // and next. An entry is 4 bytes, the account and then the value, low byte first; the
            // cast restores the sign, so FF FF gives -1. The 40 unused places of the last record
            // are zero and add nothing.
            const unsigned first = n == 1 ? 32 : 4, count = n == 1 ? 8 : 64;
            for (unsigned j = 0; j < count; ++j)
                sum += static_cast<std::int16_t>(record[first + 4 * j + 2] |
                                                 (record[first + 4 * j + 3] << 8));
        }
        benchmark::DoNotOptimize(sum);
    }
    close(fd);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * entries);
}
BENCHMARK(BM_PlainRecordReads)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// A history of 20,000 events of issue 1 (its creation, votes and a few
// edits) among 5,000 of other issues, after 100,000 events of issues from
// before it (a history some years old): the History window's rows
// gathered from the file, then the window drawn once on the in-memory
// terminal. Against a plain read of the same file.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "issues/issue_history.h"
#include "issues/issue_history_rows.h"
#include "platform/clock.h"
#include "program/workstation.h"
#include "store/account_record.h"
#include "store/history_event.h"
#include "store/history_file.h"
#include "terminal/test_screen.h"
#include "tv/program.h"

namespace {

constexpr std::size_t issueEvents = 20000;
constexpr std::size_t editEvery = 2000; // its question
constexpr std::size_t othersBefore = 100000;
// 20,000 / 4 = 5,000, so the last of them follows the last event of issue 1.
constexpr std::size_t othersAmong = 5000; // one after every fourth event of issue 1
constexpr std::uint16_t accounts = 256;
constexpr std::uint32_t firstMinute = 29'000'000;

store::HistoryEvent event(store::HistoryKind kind, std::vector<std::byte> body,
                          std::uint16_t account, std::uint32_t minute) {
    store::HistoryEvent e;
    e.minute = minute;
    e.kind = kind;
    e.account = account;
    e.body = std::move(body);
    return e;
}

store::HistoryEvent vote(std::uint16_t issue, std::size_t i, std::uint32_t minute) {
    // Accounts take turns. The newest vote has i = 19,999, which gives account 19,999 % 256 = 31
    // and, as 19,999 % 3 is 1, value 1; the window benchmark looks for just these, so a change
    // here or to issueEvents changes the text it must find.
    const auto account = static_cast<std::uint16_t>(i % accounts);
    const auto value = static_cast<std::int16_t>(i % 3 == 0 ? -1 : 1);
    return event(store::HistoryKind::vote, store::encodeVote({issue, account, value}), account,
                 minute);
}

// Of issues 2 to 9.
store::HistoryEvent otherEvent(std::size_t i, std::uint32_t minute) {
    // The remainder runs from 0 to 7, so issue 1 is never hit and its row count stays predictable.
    return vote(static_cast<std::uint16_t>(2 + i % 8), i, minute);
}

store::HistoryEvent issueEvent(std::size_t i, std::uint32_t minute) {
    using store::HistoryField;
    if (i == 0) {
        return event(store::HistoryKind::issueCreated,
                     store::encodeSubjectChanges(
                         {1, {{HistoryField::question, "", "Shall the history be quick?"}}}),
                     0, minute);
    }
    // Event 0 has already returned as the creation, so the edits fall on i = 2,000, 4,000 and so
    // on to 18,000, nine in all. The edit at 4,000 turns "Question 2000" into "Question 4000".
    if (i % editEvery == 0) {
        const std::string was = "Question " + std::to_string(i - editEvery);
        const std::string now = "Question " + std::to_string(i);
        return event(store::HistoryKind::issueEdited,
                     store::encodeSubjectChanges({1, {{HistoryField::question, was, now}}}), 0,
                     minute);
    }
    return vote(1, i, minute);
}

// bl_history.dat, chained from its start record.
class BigHistory {
  public:
    BigHistory() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ballorum-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        dir_ = pattern;
        out_.open(dir_ + "/bl_history.dat", std::ios::binary);
        store::StartBody start;
        start.id.fill(std::byte{7});
        // Must be the first append, so that the start record gets sequence 0 and the later records
        // chain from it.
        append(event(store::HistoryKind::start, store::encodeStart(start), store::historyNoAccount,
                     firstMinute));
        // Declared outside both loops because the numbering of the other issues' events runs on
        // from the first loop into the second.
        std::size_t others = 0;
        for (; others < othersBefore; ++others)
            append(otherEvent(others, minute()));
        for (std::size_t i = 0; i < issueEvents; ++i) {
            append(issueEvent(i, minute()));
            // True after i = 3, 7, 11 and so on, so the file ends with an event of another issue
            // and the newest one of issue 1 is the last record but one.
            if (i % 4 == 3 && others < othersBefore + othersAmong)
                append(otherEvent(others++, minute()));
        }
        // The object is a static that lives until exit, so without this close the last records
        // could still sit in the stream's buffer while the benchmarks read the file.
        out_.close();
    }
    ~BigHistory() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    const std::string& dir() const { return dir_; }
    std::string path() const { return dir_ + "/bl_history.dat"; }

  private:
    // Ten records share a minute. Callers ask before append raises sequence_, so an event gets the
    // minute of its own sequence number: the last, 125,000, falls 12,500 minutes after the first.
    std::uint32_t minute() const { return firstMinute + sequence_ / 10; }
    void append(const store::HistoryEvent& e) {
        const std::vector<std::byte> record = store::encodeRecord(e, sequence_++, previous_);
        // The hash is had by decoding the record just encoded; the next append passes it to
        // encodeRecord, which links the two. Records must therefore be appended in file order.
        previous_ = store::decodeRecord(record)->hash;
        out_.write(reinterpret_cast<const char*>(record.data()),
                   static_cast<std::streamsize>(record.size()));
    }
    std::string dir_;
    std::ofstream out_;
    std::uint32_t sequence_ = 0;
    store::HistoryHash previous_{};
};

const BigHistory& bigHistory() {
    // Writing the 125,001 records is slow, so it is done once, on the first call, and outside the
    // timed loops.
    static const BigHistory history;
    return history;
}

// A logged-in workstation with every account named, and issue 1.
struct Viewer {
    // Declared before ws, since members are built in order of declaration and ws is given the
    // clock.
    platform::FixedClock clock{1700000000};
    Workstation ws{store::DataPaths::fromDataDir(bigHistory().dir()), clock};
    store::IssueRecord issue{};
    Viewer() {
        ws.currentUser.accountNumber = 1;
        // One record for each account that vote can produce, 0 to 255, so that every voter in the
        // history has a name to show.
        std::vector<store::AccountRecord> records(accounts);
        for (std::uint16_t n = 0; n < accounts; ++n)
            records[n].setName("Voter number " + std::to_string(n));
        ws.rebuildVoterLines(records);
        issue.issueNumber = 1;
    }
};

// Each event a heading and a detail line, an edit two.
constexpr std::size_t expectedRows = 2 * issueEvents + (issueEvents - 1) / editEvery;

void BM_IssueHistoryRows(benchmark::State& state) {
    Viewer viewer;
    std::size_t rows = 0;
    for (auto _ : state) {
        // Each iteration gathers the rows from the file anew; the viewer, with its voter lines, is
        // built once before the timing.
        rows = readIssueHistory(viewer.ws, viewer.issue).size();
        benchmark::DoNotOptimize(rows);
    }
    // Two rows for each of 20,000 events and one more for each of the nine edits make 40,009.
    // Events of other issues let in, or some of issue 1 left out, would change the sum.
    if (rows != expectedRows) state.SkipWithError("the history missed events");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * issueEvents);
}
BENCHMARK(BM_IssueHistoryRows)->Unit(benchmark::kMillisecond);

// From the file to the window on the screen, built, drawn once and closed.
void BM_IssueHistoryWindow(benchmark::State& state) {
    Viewer viewer;
    TTestScreen screen{80, 25};
    TApplication app{screen, TProgInit{&TProgram::initStatusLine, &TProgram::initMenuBar,
                                       &TProgram::initDeskTop}};
    for (auto _ : state) {
        // The screen is given no keys, so the window ends by TInputExhausted once it waits for
        // input. That is the normal end of an iteration, not a failure.
        try {
            showIssueHistory(app, viewer.ws, viewer.issue);
        } catch (const TInputExhausted&) {
        }
    }
    // The newest event, issue 1's last vote, heads the list.
    if (screen.text().find("value 1, for Voter number 31") == std::string::npos)
        state.SkipWithError("the window did not show the newest vote");
    // Counts the events of issue 1 alone, as the rows benchmark does, so the two rates can be
    // compared.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * issueEvents);
}
BENCHMARK(BM_IssueHistoryWindow)->Unit(benchmark::kMillisecond);

// The same file read whole with one read.
void BM_PlainHistoryRead(benchmark::State& state) {
    const int fd = open(bigHistory().path().c_str(), O_RDONLY);
    if (fd < 0) std::abort();
    const auto size = static_cast<std::size_t>(lseek(fd, 0, SEEK_END));
    // Allocated and zeroed before the loop, so the timing covers the read and not the memory's
    // first use.
    std::vector<char> bytes(size);
    for (auto _ : state) {
        // Reads from offset 0 whatever the file position, which lseek left at the end. A short
        // read aborts, as it would make the baseline look too fast.
        if (pread(fd, bytes.data(), size, 0) != static_cast<ssize_t>(size)) std::abort();
        benchmark::DoNotOptimize(bytes.data());
    }
    close(fd);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_PlainHistoryRead)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// Walking a category list of 10,000 issues as issue browsing does: the
// header read under its shared lock, then for each issue its visit lock
// taken, the record read, the lock released. Against a plain C loop of the
// same fcntl and pread calls on the same file.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/range_lock.h"
#include "store/elect_file.h"

namespace {

// Sixteen bits wide like the links between records, and also the count a walk must reach to pass
// its check.
constexpr std::uint16_t issues = 10000;

// One category whose list runs through records 1 to 10,000.
class LongList {
  public:
    LongList() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ballorum-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        dir_ = pattern;
        path_ = dir_ + "/bl_elects.dat";
        // A local stream, so its destructor flushes and closes the file before the constructor
        // returns and a benchmark can open it.
        std::ofstream out(path_, std::ios::binary);
        store::ElectRecordBuffer record;
        store::ElectHeader& header = record.header();
        header.lastRecord = issues;
        header.categoryCount = 1;
        header.listHead[0] = 1;
        header.listTail[0] = issues;
        header.activeCount = issues;
        out.write(reinterpret_cast<const char*>(record.bytes().data()), store::electRecordSize);
        // Issue n becomes record n, after the header at record 0. The counter has 16 bits, so
        // issues must stay below 65,535 or n <= issues would never turn false.
        for (std::uint16_t n = 1; n <= issues; ++n) {
            record.clear();
            store::IssueRecord& issue = record.issue();
            issue.prev = static_cast<std::uint16_t>(n - 1);
            // Link 0 ends the list, which works because record 0 is the header and no issue.
            // Record 1 gets prev 0 and next 2, record 10,000 gets prev 9,999 and next 0.
            issue.next = n == issues ? 0 : static_cast<std::uint16_t>(n + 1);
            issue.issueNumber = n;
            issue.outcomeCount = 1;
            store::setIssueText(issue, "Issue " + std::to_string(n));
            out.write(reinterpret_cast<const char*>(record.bytes().data()), store::electRecordSize);
        }
    }
    ~LongList() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    const std::string& path() const { return path_; }

  private:
    std::string dir_, path_;
};

const LongList& longList() {
    // Built on the first call, which comes before a timed loop starts, and shared by the
    // benchmarks; the directory is removed when the static is destroyed at exit.
    static const LongList list;
    return list;
}

void BM_WalkWithVisitLocks(benchmark::State& state) {
    store::ElectFile elect;
    elect.openElectFile(longList().path());
    std::size_t visited = 0;
    for (auto _ : state) {
        visited = 0;
        std::uint16_t e = elect.readElectHeader().value().listHead[0];
        while (e != 0) {
            // Lives for one turn of the loop, so the next link is read while the lock is held and
            // the walk keeps one visit lock at a time.
            const store::RecordLock visit = elect.tryVisitLock(e);
            if (!visit.held()) std::abort();
            e = elect.readElectRecord(e).next;
            ++visited;
        }
    }
    // visited starts again at 0 in each iteration, so this checks the last walk.
    if (visited != issues) state.SkipWithError("the walk missed issues");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * issues);
}
BENCHMARK(BM_WalkWithVisitLocks)->Unit(benchmark::kMillisecond);

// The browse's walk: a shared visit mark on each issue, as every browsing
// workstation takes, while another handle marks the same issues too.
void BM_WalkWithSharedVisitMarks(benchmark::State& state) {
    store::ElectFile elect, other;
    elect.openElectFile(longList().path());
    other.openElectFile(longList().path());
    std::size_t visited = 0;
    for (auto _ : state) {
        visited = 0;
        std::uint16_t e = elect.readElectHeader().value().listHead[0];
        while (e != 0) {
            // Taken first, so that elect asks for its mark on an issue that other has already
            // marked. Both must be held at once, or the run aborts.
            const store::RecordLock theirs = other.markVisit(e);
            const store::RecordLock visit = elect.markVisit(e);
            if (!visit.held() || !theirs.held()) std::abort();
            e = elect.readElectRecord(e).next;
            ++visited;
        }
    }
    if (visited != issues) state.SkipWithError("the walk missed issues");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * issues);
}
BENCHMARK(BM_WalkWithSharedVisitMarks)->Unit(benchmark::kMillisecond);

bool setLock(int fd, short type, off_t offset, off_t length) {
    // Zeroed because the F_OFD commands require l_pid to be 0.
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(platform::lockOffsetBase) + offset;
    lock.l_len = length;
    // Does not wait: a conflicting lock held through another open of the file gives false at once.
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

void BM_PlainCLoop(benchmark::State& state) {
    // Opened for writing too, though the loop only reads, because fcntl grants a write lock only
    // on a writable descriptor.
    const int fd = open(longList().path().c_str(), O_RDWR);
    if (fd < 0) std::abort();
    unsigned char record[344];
    std::size_t visited = 0;
    for (auto _ : state) {
        visited = 0;
        if (!setLock(fd, F_RDLCK, 0, 344) || pread(fd, record, 344, 0) != 344) std::abort();
        setLock(fd, F_UNLCK, 0, 344);
        unsigned e = record[4] | (record[5] << 8);
        while (e != 0) {
            const off_t offset = static_cast<off_t>(e) * 344;
            if (!setLock(fd, F_WRLCK, offset, 344) || pread(fd, record, 344, offset) != 344)
                std::abort();
            // The next link, low byte first: record 9,999 holds 0x10 and 0x27, so 16 + 39 * 256 =
            // 10,000. It must be taken out before the next turn reads over the buffer.
            e = record[2] | (record[3] << 8);
            setLock(fd, F_UNLCK, offset, 344);
            ++visited;
        }
    }
    close(fd);
    if (visited != issues) state.SkipWithError("the walk missed issues");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * issues);
}
BENCHMARK(BM_PlainCLoop)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// blalarm on a large note file, against cat reading the same file: 100,000
// notes for a thousand accounts, one of which has 100 due notes; silent mode.
// Each run starts from the same file, so there are always 100 notes to mark:
// the due records are written back in place between runs. Rewriting the
// whole file instead (truncated, its pages freed and allocated anew) would
// leave the kernel work behind that slows whatever runs next, an empty
// program by about a millisecond, and cat is measured without any of it.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int totalNotes = 100'000;
constexpr int dueNotes = 100;
constexpr std::uint16_t account = 777;
constexpr std::size_t recordSize = 19;

std::string noteBytes(const std::string& dueHour, std::uint16_t forAccount, char code) {
    std::string bytes = dueHour;
    bytes.resize(14, '\0');
    bytes += static_cast<char>(forAccount & 0xFF);
    bytes += static_cast<char>(forAccount >> 8);
    bytes += code;
    bytes += "\r\n";
    return bytes;
}

struct Fixture {
    std::filesystem::path dir;
    std::string notePath;
    std::string pristine;
    std::vector<std::size_t> dueRecords; // the numbers of the records a run marks

    Fixture() {
        std::string name = (std::filesystem::temp_directory_path() / "bl_bench.XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr) std::abort();
        dir = name;
        notePath = dir.string() + "/bl_note.dat";
        std::mt19937 random(20260101);
        std::uniform_int_distribution<int> otherAccount(1, 1000);
        const char codes[] = {'C', 'R', 'X', 'D', 'D'};
        const int every = totalNotes / dueNotes;
        for (int i = 0; i < totalNotes; ++i) {
            if (i % every == every / 2) {
                dueRecords.push_back(static_cast<std::size_t>(i));
                pristine += noteBytes("2001/02/03-04", account, 'C');
                continue;
            }
            auto other = static_cast<std::uint16_t>(otherAccount(random));
            if (other == account) other = 1;
            pristine += noteBytes("2030/01/01-00", other, codes[random() % 5]);
        }
        std::ofstream(notePath, std::ios::binary | std::ios::trunc) << pristine;
    }
    ~Fixture() { std::filesystem::remove_all(dir); }
    // The records the last run marked, as they were before it.
    void reset() const {
        const int fd = ::open(notePath.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) std::abort();
        for (const std::size_t record : dueRecords) {
            const std::size_t at = record * recordSize;
            if (::pwrite(fd, pristine.data() + at, recordSize, static_cast<off_t>(at)) !=
                static_cast<ssize_t>(recordSize))
                std::abort();
        }
        ::close(fd);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// The blalarm measured: the one built beside the bench, or the one named
// first on the command line (to set an older build beside it).
std::string blalarmPath = BLALARM_BIN;

// The user and system time of the last child that runQuietly waited for.
double childCpuMilliseconds = 0;

// Runs argv with standard output to /dev/null and "TALVOX" set; answers the
// exit status.
int runQuietly(const std::vector<std::string>& argv) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::setenv("TALVOX", (fixture().dir.string() + "/").c_str(), 1);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    childCpuMilliseconds = ms(usage.ru_utime) + ms(usage.ru_stime);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void blalarmSilent(benchmark::State& state) {
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fixture().reset();
        state.ResumeTiming();
        if (runQuietly({blalarmPath, "-s", std::to_string(account)}) != 0)
            state.SkipWithError("blalarm failed");
        cpu += childCpuMilliseconds;
    }
    state.counters["child_cpu_ms"] = cpu / static_cast<double>(state.iterations());
    // What the last run did: exactly the due notes marked, nothing else touched.
    std::ifstream in(fixture().notePath, std::ios::binary);
    const std::string after{std::istreambuf_iterator<char>(in), {}};
    int changed = 0;
    for (std::size_t i = 0; i < after.size() && i < fixture().pristine.size(); ++i)
        changed += after[i] != fixture().pristine[i];
    state.counters["marked"] = changed;
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * fixture().pristine.size()));
}

void catToDevNull(benchmark::State& state) {
    double cpu = 0;
    for (auto _ : state) {
        if (runQuietly({"cat", fixture().notePath}) != 0) state.SkipWithError("cat failed");
        cpu += childCpuMilliseconds;
    }
    state.counters["child_cpu_ms"] = cpu / static_cast<double>(state.iterations());
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * fixture().pristine.size()));
}

BENCHMARK(blalarmSilent)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(catToDevNull)->Unit(benchmark::kMillisecond)->UseRealTime();

// The console report, and then how blalarm compares with cat.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                realTime_[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto blalarm = realTime_.find("blalarmSilent");
        const auto cat = realTime_.find("catToDevNull");
        if (blalarm != realTime_.end() && cat != realTime_.end() && cat->second > 0)
            std::printf("blalarm / cat: %.2f\n", blalarm->second / cat->second);
    }

  private:
    std::map<std::string, double> realTime_;
};

} // namespace

//   bench_blalarm_run [BLALARM] [benchmark options]
int main(int argc, char** argv) {
    if (argc > 1 && argv[1][0] != '-') {
        blalarmPath = argv[1];
        argv[1] = argv[0];
        --argc;
        ++argv;
    }
    // A format asked for (--benchmark_format=json for scripts/bench) is the
    // library's own; else the console report with the ratio.
    const bool formatAsked = std::any_of(argv + 1, argv + argc, [](const char* a) {
        return std::string_view(a).starts_with("--benchmark_format");
    });
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    if (formatAsked)
        benchmark::RunSpecifiedBenchmarks();
    else
        benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

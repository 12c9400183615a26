// Start-up to the first frame: ballorum started on a pseudo-terminal of
// 80x25 until its log-in dialog has been written, against `dialog --msgbox`
// until its box has been written. A frame is complete at its last byte
// before the terminal falls quiet (30 ms) with the frame's texts shown. The
// two run in turn, so that a machine whose speed drifts moves both; each
// figure is the median of its runs and the ratio is the median of the
// pairs' ratios. Also counts the reads the terminal side needed.
//
//   bench_first_frame [RUNS [BALLORUM]]   (default 20 runs, the ballorum built beside it)

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Run {
    double milliseconds = 0;
    double cpuMilliseconds = 0; // the child's user and system time, all of it spent by then
    int chunks = 0;
    bool seen = false;
};

// Starts argv on a new pseudo-terminal and reads what it writes until every
// marker has come and it writes no more (or five seconds pass); then ends it.
Run timeFirstFrame(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const std::vector<std::string_view>& markers) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) std::abort();
    if (pid == 0) {
        for (const std::string& e : env)
            putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    Run run;
    std::string seen;
    const auto deadline = start + std::chrono::seconds(5);
    const auto complete = [&] {
        return std::all_of(markers.begin(), markers.end(),
                           [&](std::string_view m) { return seen.find(m) != std::string::npos; });
    };
    auto last = start;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{master, POLLIN, 0};
        const bool shown = complete();
        if (poll(&p, 1, shown ? 30 : 100) <= 0) {
            if (shown) break; // quiet after the frame
            continue;
        }
        char buffer[65536];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        last = std::chrono::steady_clock::now();
        seen.append(buffer, static_cast<std::size_t>(n));
        ++run.chunks;
    }
    run.seen = complete();
    if (std::getenv("FIRST_FRAME_DEBUG")) std::fwrite(seen.data(), 1, seen.size(), stderr);
    run.milliseconds = std::chrono::duration<double, std::milli>(last - start).count();
    kill(pid, SIGKILL);
    rusage usage{};
    wait4(pid, nullptr, 0, &usage);
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    run.cpuMilliseconds = ms(usage.ru_utime) + ms(usage.ru_stime);
    close(master);
    return run;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ballorum-first-frame-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    const std::string dir = pattern;
    const std::vector<std::string> env{"BALLORUM=" + dir, "TERM=xterm-256color", "LANG=C.UTF-8"};

    const std::vector<std::string> ballorum{argc > 2 ? argv[2] : BALLORUM_BIN};
    const std::vector<std::string_view> ballorumMarks{"Log In", "Enter your full name:"};
    const std::vector<std::string> dialog{"dialog", "--msgbox", "Please enter your name", "8",
                                          "40"};
    const std::vector<std::string_view> dialogMarks{"Please enter your name"};

    // One of each first: the data directory is set up, the files cached.
    const Run first = timeFirstFrame(ballorum, env, ballorumMarks);
    const Run anchor = timeFirstFrame(dialog, env, dialogMarks);
    if (!first.seen || !anchor.seen) {
        std::fprintf(stderr, "no first frame from %s\n", first.seen ? "dialog" : "ballorum");
        std::filesystem::remove_all(dir);
        return 1;
    }
    std::vector<double> ours, theirs, ratios, ourCpu, theirCpu, cpuRatios;
    std::vector<double> chunks;
    for (int i = 0; i < runs; ++i) {
        const Run a = timeFirstFrame(ballorum, env, ballorumMarks);
        const Run b = timeFirstFrame(dialog, env, dialogMarks);
        if (!a.seen || !b.seen) continue;
        ours.push_back(a.milliseconds);
        theirs.push_back(b.milliseconds);
        ratios.push_back(a.milliseconds / b.milliseconds);
        ourCpu.push_back(a.cpuMilliseconds);
        theirCpu.push_back(b.cpuMilliseconds);
        if (b.cpuMilliseconds > 0) cpuRatios.push_back(a.cpuMilliseconds / b.cpuMilliseconds);
        chunks.push_back(a.chunks);
    }
    std::filesystem::remove_all(dir);
    std::printf("ballorum to its log-in frame: %.2f ms, cpu %.2f ms (%.0f reads of the terminal)\n",
                median(ours), median(ourCpu), median(chunks));
    std::printf("dialog --msgbox:              %.2f ms, cpu %.2f ms\n", median(theirs),
                median(theirCpu));
    std::printf("ballorum / dialog:            %.2f, cpu %.2f (median of %zu pairs)\n",
                median(ratios), median(cpuRatios), ratios.size());
    return ratios.empty() ? 1 : 0;
}

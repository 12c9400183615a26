// elect_stress with one worker cut short at a write or flush chosen at
// random, round after round, each on a fresh copy of one data directory:
// the other workers must go on, every reported change must be in the file,
// blcheck must find the files sound, and a further run must succeed.
//
// The suite runs a few rounds. BALLORUM_CRASH_ROUNDS=300 makes the long
// mode; BALLORUM_CRASH_DIR names the directory to run in (a network mount,
// say), by default a temporary one; BALLORUM_CRASH_SEED changes the points.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/faulty_sys_calls.h"
#include "tests/support/program_run.h"

namespace {

using test_support::ProgramRun;
using test_support::runProgram;

const char* const dataFiles[] = {"bl_elects.dat", "bl_cats.dat", "bl_elects.jnl", "bl_history.dat"};
constexpr const char* workers = "3";
constexpr const char* operations = "100";

long fromEnvironment(const char* name, long fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::strtol(value, nullptr, 10) : fallback;
}

class RoundDir {
  public:
    explicit RoundDir(const std::string& name) {
        const char* base = std::getenv("BALLORUM_CRASH_DIR");
        std::string pattern =
            ((base != nullptr && *base != '\0') ? std::filesystem::path(base)
                                                : std::filesystem::temp_directory_path()) /
            ("ballorum-" + name + "-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp " << pattern;
        path_ = pattern;
    }
    ~RoundDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    RoundDir(const RoundDir&) = delete;
    RoundDir& operator=(const RoundDir&) = delete;
    const std::string& path() const { return path_; }
    void copyFrom(const RoundDir& from) const {
        for (const char* name : dataFiles)
            std::filesystem::copy_file(from.path_ + "/" + name, path_ + "/" + name,
                                       std::filesystem::copy_options::overwrite_existing);
    }

  private:
    std::string path_;
};

// Worker 0's points in a run's "worker points:" line.
long firstWorkerPoints(const std::string& output) {
    const std::string marker = "worker points: ";
    const std::size_t at = output.find(marker);
    return at == std::string::npos ? 0
                                   : std::strtol(output.c_str() + at + marker.size(), nullptr, 10);
}

TEST(ElectStressCrash, ACrashPointMustNameAWorkerOfTheRunAPointAndAFault) {
    RoundDir dir("crash-arguments");
    for (const char* crash : {"2:1:kill", "0:0:kill", "0:1:none", "0:1:bogus", "0:1", "x:1:kill"})
        EXPECT_EQ(runProgram(ELECT_STRESS_BIN, {"--crash", crash, dir.path(), "2", "10"}).status, 2)
            << crash;
    const ProgramRun unreached =
        runProgram(ELECT_STRESS_BIN, {"--crash", "1:100000:dead", dir.path(), "2", "10"});
    EXPECT_EQ(unreached.status, 0) << unreached.out;
    EXPECT_NE(unreached.out.find("(dead at point 100000): not reached"), std::string::npos)
        << unreached.out;
}

TEST(ElectStressCrash, WorkersCutShortAtRandomLeaveNothingUnsoundOrLost) {
    const long rounds = fromEnvironment("BALLORUM_CRASH_ROUNDS", 3);
    std::mt19937 random(
        static_cast<std::mt19937::result_type>(fromEnvironment("BALLORUM_CRASH_SEED", 20261220)));

    // One data directory that has seen a run, and how many writes and
    // flushes worker 0 makes in the next.
    RoundDir original("crash-original"), scratch("crash-round");
    ASSERT_EQ(runProgram(ELECT_STRESS_BIN, {original.path(), workers, "40"}).status, 0);
    scratch.copyFrom(original);
    const ProgramRun calibration =
        runProgram(ELECT_STRESS_BIN, {"--flush-reports", scratch.path(), workers, operations});
    ASSERT_EQ(calibration.status, 0) << calibration.out;
    const long points = firstWorkerPoints(calibration.out);
    ASSERT_GT(points, 0) << calibration.out;

    const platform::Fault faults[] = {platform::Fault::kill, platform::Fault::torn,
                                      platform::Fault::error, platform::Fault::dead};
    long struck = 0, lossCheckFailed = 0, unsound = 0, laterFailed = 0;
    for (long round = 0; round < rounds; ++round) {
        const long k = 1 + static_cast<long>(random() % static_cast<unsigned long>(points));
        const platform::Fault fault = faults[random() % 4];
        const std::string crash = "0:" + std::to_string(k) + ":" + platform::faultName(fault);
        SCOPED_TRACE("round " + std::to_string(round) + ", --crash " + crash);
        scratch.copyFrom(original);

        const ProgramRun run =
            runProgram(ELECT_STRESS_BIN, {"--crash", crash, scratch.path(), workers, operations});
        struck += run.out.find("): struck") != std::string::npos;
        lossCheckFailed += run.status != 0;
        EXPECT_EQ(run.status, 0) << run.out << run.err;

        const ProgramRun check = runProgram(BLCHECK_BIN, {scratch.path()});
        unsound += check.status != 0;
        EXPECT_EQ(check.status, 0) << check.out;

        const ProgramRun later = runProgram(ELECT_STRESS_BIN, {scratch.path(), "2", "30"});
        laterFailed += later.status != 0;
        EXPECT_EQ(later.status, 0) << later.out;
    }
    EXPECT_GT(struck, 0);
    std::printf("elect_stress crash rounds: %ld (%ld points per run); crash points struck: %ld; "
                "loss check failed: %ld; files left unsound: %ld; later runs failing: %ld\n",
                rounds, points, struck, lossCheckFailed, unsound, laterFailed);
}

} // namespace

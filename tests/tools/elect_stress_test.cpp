// The stress program and the integrity check, run as the programs they are.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace {

using test_support::ScratchDir;

struct ProgramRun {
    int status = -1;
    std::string output; // stdout and stderr
};

// Runs a program with arguments, no shell, and collects what it prints.
ProgramRun run(const std::vector<std::string>& command) {
    int out[2];
    if (pipe(out) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        for (const std::string& arg : command)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    ProgramRun result;
    char buffer[4096];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
        result.output.append(buffer, static_cast<std::size_t>(got));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Two tagged stress runs in dir at once, as on two clients of a share.
std::pair<ProgramRun, ProgramRun> runTwoAtOnce(const ScratchDir& dir,
                                               std::pair<const char*, const char*> tags,
                                               const char* processes, const char* operations) {
    const auto stress = [&](const char* tag) {
        return run({ELECT_STRESS_BIN, "--tag", tag, dir.path(), processes, operations});
    };
    auto first = std::async(std::launch::async, stress, tags.first);
    const ProgramRun second = stress(tags.second);
    return {first.get(), second};
}

TEST(ElectStress, ASmallRunEndsSoundAndBlcheckAgrees) {
    ScratchDir dir;
    const ProgramRun stress = run({ELECT_STRESS_BIN, dir.path(), "4", "300"});
    EXPECT_EQ(stress.status, 0) << stress.output;
    EXPECT_NE(stress.output.find("4 processes x 300 operations"), std::string::npos);
    EXPECT_NE(stress.output.find("0 faults: sound"), std::string::npos) << stress.output;

    const ProgramRun check = run({BLCHECK_BIN, dir.path()});
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_NE(check.output.find(": sound\n"), std::string::npos) << check.output;
}

// Two runs in one directory at once, as on two clients of a share: each
// checks its own work only, and neither mistakes the other's for damage.
TEST(ElectStress, TwoTaggedRunsAtOnceEndSoundEach) {
    ScratchDir dir;
    const auto [one, second] = runTwoAtOnce(dir, {"A", "B"}, "3", "200");
    EXPECT_EQ(one.status, 0) << one.output;
    EXPECT_EQ(second.status, 0) << second.output;
    EXPECT_NE(one.output.find("elect_stress A: 3 processes"), std::string::npos) << one.output;
    EXPECT_NE(second.output.find("elect_stress B: 3 processes"), std::string::npos)
        << second.output;
    EXPECT_EQ(run({BLCHECK_BIN, dir.path()}).status, 0);
}

// Eight workstations start at once on a new directory, round after round:
// each one's first header lock finds others' changes in flight, which it
// writes into the file for them. Every round must end sound, its history
// included (no change recorded twice).
TEST(ElectStress, EightWorkstationsStartingAtOnceEndSoundRoundAfterRound) {
    for (int round = 0; round < 200; ++round) {
        ScratchDir dir;
        const auto [one, second] = runTwoAtOnce(dir, {"C", "D"}, "4", "2");
        ASSERT_EQ(one.status, 0) << one.output;
        ASSERT_EQ(second.status, 0) << second.output;
        const ProgramRun check = run({BLCHECK_BIN, dir.path()});
        ASSERT_EQ(check.status, 0) << "round " << round << ": " << check.output;
    }
}

TEST(Blcheck, ADamagedFileGivesOneLinePerFaultAndStatusOne) {
    ScratchDir dir;
    ASSERT_EQ(run({ELECT_STRESS_BIN, dir.path(), "2", "50"}).status, 0);
    // activeCount (header offset 266) raised by one.
    const std::string elect = dir.path() + "/bl_elects.dat";
    std::fstream file(elect, std::ios::in | std::ios::out | std::ios::binary);
    file.seekg(266);
    unsigned char count[2];
    file.read(reinterpret_cast<char*>(count), 2);
    const unsigned value = count[0] + 256u * count[1] + 1;
    count[0] = static_cast<unsigned char>(value & 0xFF);
    count[1] = static_cast<unsigned char>(value >> 8);
    file.seekp(266);
    file.write(reinterpret_cast<const char*>(count), 2);
    file.close();

    const ProgramRun check = run({BLCHECK_BIN, dir.path()});
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.output.find("bl_elects.dat: activeCount is " + std::to_string(value)),
              std::string::npos)
        << check.output;
    // The log's changes no longer fit the damaged file: a note besides.
    EXPECT_NE(check.output.find(": 1 fault"), std::string::npos) << check.output;
}

TEST(Blcheck, UnreadableDirectoriesAndBadArgumentsGiveStatusTwo) {
    ScratchDir dir;
    EXPECT_EQ(run({BLCHECK_BIN, dir.path() + "/missing"}).status, 2);
    EXPECT_EQ(run({BLCHECK_BIN}).status, 2);
    EXPECT_EQ(run({ELECT_STRESS_BIN, dir.path(), "0", "10"}).status, 2);
    EXPECT_EQ(run({ELECT_STRESS_BIN, dir.path(), "2", "x"}).status, 2);
    for (const char* tag : {"", "a b", "waytoolong", "a-b"})
        EXPECT_EQ(run({ELECT_STRESS_BIN, "--tag", tag, dir.path(), "2", "10"}).status, 2) << tag;
}

} // namespace

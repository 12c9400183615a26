// The program's start without a usable terminal: a clear message and
// status 1, nothing written to the data directory.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/scratch_dir.h"

namespace {

struct Ended {
    int status = -1;
    std::string errors;
};

// Runs ballorum with its standard input and output on /dev/null.
Ended runWithoutTerminal(const std::string& dataDir) {
    int err[2];
    if (::pipe(err) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    posix_spawn_file_actions_addclose(&actions, err[1]);
    const std::string data = "BALLORUM=" + dataDir;
    std::vector<char*> envp{const_cast<char*>(data.c_str()), const_cast<char*>("TERM=xterm"),
                            nullptr};
    char* argv[] = {const_cast<char*>(BALLORUM_BIN), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, BALLORUM_BIN, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(err[1]);
    Ended ended;
    if (spawned == 0) {
        char buf[512];
        ssize_t n = 0;
        while ((n = ::read(err[0], buf, sizeof buf)) > 0)
            ended.errors.append(buf, static_cast<std::size_t>(n));
        ::waitpid(pid, &ended.status, 0);
    }
    ::close(err[0]);
    return ended;
}

TEST(BallorumMain, WithoutATerminalSaysSoAndEndsWithOne) {
    platform_test::ScratchDir dir;
    const Ended ended = runWithoutTerminal(dir.path());
    ASSERT_TRUE(WIFEXITED(ended.status)) << ended.status;
    EXPECT_EQ(WEXITSTATUS(ended.status), 1);
    EXPECT_EQ(ended.errors.rfind("ballorum: ", 0), 0U) << ended.errors;
    EXPECT_NE(ended.errors.find("terminal"), std::string::npos) << ended.errors;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

} // namespace

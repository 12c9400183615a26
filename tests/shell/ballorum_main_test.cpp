// The program's start: the command line, the data directory and the
// terminal, each refused with one clear line before anything is written.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/version.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_dir.h"

namespace {

// status is the raw value from waitpid, to be read with WIFEXITED and WEXITSTATUS. If the program
// never started it stays -1, which on Linux does not count as a normal exit.
struct Ended {
    int status = -1;
    std::string errors;
};

// Runs ballorum with its standard input and output on /dev/null.
Ended runWithoutTerminal(const std::string& dataDir) {
    // The pipe carries the child's standard error back to this process.
    int err[2];
    if (::pipe(err) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The actions run in the child in the order they are added: the write end must be copied onto
    // standard error before both original descriptors are closed.
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    posix_spawn_file_actions_addclose(&actions, err[1]);
    // envp holds a pointer into this string, so it must outlive the spawn. The child gets these
    // two variables and nothing else from our environment.
    const std::string data = "BALLORUM=" + dataDir;
    std::vector<char*> envp{const_cast<char*>(data.c_str()), const_cast<char*>("TERM=xterm"),
                            nullptr};
    char* argv[] = {const_cast<char*>(BALLORUM_BIN), nullptr};
    pid_t pid = -1;
    // posix_spawn returns the error number itself, so 0 means the child was started.
    const int spawned = posix_spawn(&pid, BALLORUM_BIN, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(err[1]);
    Ended ended;
    if (spawned == 0) {
        char buf[512];
        ssize_t n = 0;
        // Our own write end is closed by now, so read returns 0 once the child's copy is gone;
        // with ours open the loop would never end. Reading before waitpid keeps a child that fills
        // the pipe from blocking forever.
        while ((n = ::read(err[0], buf, sizeof buf)) > 0)
            ended.errors.append(buf, static_cast<std::size_t>(n));
        ::waitpid(pid, &ended.status, 0);
    }
    ::close(err[0]);
    return ended;
}

TEST(BallorumMain, WithoutATerminalSaysSoAndEndsWithOne) {
    test_support::ScratchDir dir;
    const Ended ended = runWithoutTerminal(dir.path());
    ASSERT_TRUE(WIFEXITED(ended.status)) << ended.status;
    EXPECT_EQ(WEXITSTATUS(ended.status), 1);
    EXPECT_EQ(ended.errors.rfind("ballorum: ", 0), 0U) << ended.errors;
    EXPECT_NE(ended.errors.find("terminal"), std::string::npos) << ended.errors;
    // The refusal comes before anything is created in the data directory.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

using test_support::ProgramRun;
using test_support::runProgram;

// The first newline must also be the last character: "a\n" passes, while "a", "a\nb\n" and an
// empty text fail.
bool isOneLine(const std::string& text) {
    return text.ends_with('\n') && text.find('\n') == text.size() - 1;
}

TEST(BallorumMain, HelpAndVersionAnswerOnStandardOutputWhateverTheDataDirectory) {
    // This directory does not exist and would end a normal start with status 1, so status 0 shows
    // that the options are answered without it.
    const test_support::EnvChanges nowhere{{"BALLORUM", "/nonexistent/ballorum"}};
    const ProgramRun help = runProgram(BALLORUM_BIN, {"--help"}, nowhere);
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage:  ballorum\n")) << help.out;
    EXPECT_NE(help.out.find("BALLORUM"), std::string::npos);
    // The option is found even after an operand.
    const ProgramRun version = runProgram(BALLORUM_BIN, {"ignored", "--version"}, nowhere);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "ballorum " + std::string(platform::systemVersion) + "\n");
    EXPECT_EQ(help.err + version.err, "");
}

TEST(BallorumMain, AnUnknownOptionIsOneLineOnStandardErrorAndStatusTwo) {
    for (const std::string option : {"-x", "--helpme", "-"}) {
        // The message must name the first unknown option, not the later "-y". In the "-" pass,
        // "--" ends the options and makes "-y" an operand, so that run gets past the command line.
        const ProgramRun run = runProgram(BALLORUM_BIN, {"word", option, "--", "-y"});
        if (option == "-") {
            // A lone "-" is an operand, ignored as every operand is; the
            // program goes on to find no terminal.
            EXPECT_EQ(run.status, 1);
            EXPECT_NE(run.err.find("terminal"), std::string::npos) << run.err;
            continue;
        }
        EXPECT_EQ(run.status, 2) << option;
        EXPECT_TRUE(run.err.starts_with("ballorum: unknown option '" + option + "'")) << run.err;
        EXPECT_TRUE(isOneLine(run.err)) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST(BallorumMain, AnUnusableDataDirectoryIsOneLineAndStatusOneBeforeTheTerminal) {
    test_support::ScratchDir dir;
    const std::string file = dir.file("plain");
    ::close(::open(file.c_str(), O_CREAT | O_WRONLY, 0644));
    // value is what BALLORUM is set to, and says is how the error line must begin.
    const struct {
        std::optional<std::string> value;
        std::string says;
    } cases[] = {
        {"", "ballorum: BALLORUM is empty"},
        {dir.path() + "/missing", "ballorum: data directory " + dir.path() +
                                      "/missing (BALLORUM): No such file or directory"},
        {file, "ballorum: data directory " + file + " (BALLORUM): Not a directory"},
        {file + "/", "ballorum: data directory " + file + "/ (BALLORUM): Not a directory"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = runProgram(BALLORUM_BIN, {}, {{"BALLORUM", c.value}});
        EXPECT_EQ(run.status, 1) << c.says;
        EXPECT_TRUE(run.err.starts_with(c.says)) << run.err;
        EXPECT_TRUE(isOneLine(run.err)) << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(std::filesystem::directory_iterator(dir.path())->path().filename(), "plain");
}

TEST(BallorumMain, ADataDirectoryWithoutWriteAccessIsRefused) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write in any directory";
    test_support::ScratchDir dir;
    // Without the write bit the owner can still list and enter the directory, so only the missing
    // write access can cause the refusal.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::owner_exec);
    const ProgramRun run = runProgram(BALLORUM_BIN, {}, {{"BALLORUM", dir.path()}});
    // Full access is put back before the checks, so the directory is writable again whatever they
    // find.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "ballorum: data directory " + dir.path() + " (BALLORUM): Permission denied\n");
}

} // namespace

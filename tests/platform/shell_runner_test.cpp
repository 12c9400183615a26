/*
 * Tests how the command processor is chosen from the environment and how it is started. The first
 * test only looks up paths in a fake environment; the fixture's tests put a path in COMSPEC and
 * really start it. What a child saw comes back through a file its script writes.
 */
#include "platform/shell_runner.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

using platform::FakeEnvironment;
using test_support::ScratchDir;

TEST(CommandProcessor, ComspecThenShellThenTheSystemShell) {
    // An empty value counts as unset: with COMSPEC "" and SHELL "/bin/zsh" the answer is /bin/zsh.
    struct Case {
        std::map<std::string, std::string> values;
        std::string expected;
    } cases[] = {
        {{{"COMSPEC", "/opt/cmd"}, {"SHELL", "/bin/zsh"}}, "/opt/cmd"},
        {{{"COMSPEC", ""}, {"SHELL", "/bin/zsh"}}, "/bin/zsh"},
        {{{"SHELL", "/bin/zsh"}}, "/bin/zsh"},
        {{{"COMSPEC", ""}, {"SHELL", ""}}, "/bin/sh"},
        {{}, "/bin/sh"},
    };
    for (auto& c : cases) {
        FakeEnvironment env;
        env.values = c.values;
        EXPECT_EQ(platform::commandProcessor(env), c.expected);
    }
}

class RunCommandProcessor : public ::testing::Test {
  protected:
    ScratchDir dir;
    FakeEnvironment env;

    // A command processor that records how it was started, then ends.
    std::string script(const std::string& name, const std::string& body, mode_t mode = 0700) {
        const std::string path = dir.file(name);
        // The temporary stream closes at the end of this statement; a script still open for
        // writing could not be executed.
        std::ofstream(path) << "#!/bin/sh\n" << body;
        chmod(path.c_str(), mode);
        return path;
    }
    std::string contentsOf(const std::string& name) {
        return test_support::readText(dir.file(name));
    }
};

TEST_F(RunCommandProcessor, RunsItWithNoArgumentsAndWaitsForItsEnd) {
    env.values["COMSPEC"] =
        script("cmd", "echo \"$# $0\" > '" + dir.file("marker") + "'\nexit 3\n");
    env.values["SHELL"] = "/nonexistent/shell";
    EXPECT_TRUE(platform::runCommandProcessor(env)); // its exit status is its own business
    EXPECT_EQ(contentsOf("marker"), "0 " + dir.file("cmd") + "\n");
}

TEST_F(RunCommandProcessor, GivesTheChildDefaultSignalsAndRestoresOurs) {
    if (!std::filesystem::exists("/proc/self/status")) GTEST_SKIP() << "no /proc";
    struct sigaction custom {
    }, before{}, after{};
    // A caught signal returns to its default on exec by itself, but an ignored one stays ignored,
    // so SIGPIPE is the one the child could inherit.
    custom.sa_handler = [](int) {};
    sigaction(SIGQUIT, &custom, &before);
    signal(SIGPIPE, SIG_IGN); // as a terminal program may run

    env.values["COMSPEC"] =
        script("cmd", "grep SigIgn /proc/$$/status > '" + dir.file("ignored") + "'\n");
    EXPECT_TRUE(platform::runCommandProcessor(env));

    // One call reinstalls the first action and stores in after what the run left in place.
    sigaction(SIGQUIT, &before, &after);
    signal(SIGPIPE, SIG_DFL);
    EXPECT_EQ(after.sa_handler, custom.sa_handler);
    // The mask is hexadecimal with signal n at bit n-1: an ignored SIGPIPE (13) would read
    // 0000000000001000.
    EXPECT_EQ(contentsOf("ignored"), "SigIgn:\t0000000000000000\n");
}

TEST_F(RunCommandProcessor, AnswersFalseWhenItCannotBeStarted) {
    const std::string cases[] = {dir.file("missing"), script("plain", "exit 0\n", 0600),
                                 dir.path()};
    for (const auto& path : cases) {
        env.values["COMSPEC"] = path;
        EXPECT_FALSE(platform::runCommandProcessor(env)) << path;
    }
}

} // namespace

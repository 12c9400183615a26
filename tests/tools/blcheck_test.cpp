// blcheck's command line, run as the program it is.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/version.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_dir.h"

namespace {

using test_support::ProgramRun;
using test_support::runProgram;

TEST(Blcheck, HelpVersionAndWrongCommandLines) {
    test_support::ScratchDir dir;
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out; // how standard output begins
        std::string err; // how standard error begins
    } cases[] = {
        {{"--help"}, 0, "Usage:  blcheck DATADIR\n", ""},
        {{dir.path(), "--version"},
         0,
         "blcheck " + std::string(platform::systemVersion) + "\n",
         ""},
        {{"-v", dir.path()}, 2, "", "blcheck: unknown option '-v'"},
        {{}, 2, "", "Usage:  blcheck DATADIR\n"},
        {{dir.path(), dir.path()}, 2, "", "Usage:  blcheck DATADIR\n"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = runProgram(BLCHECK_BIN, c.args);
        const std::string what = testing::PrintToString(c.args);
        EXPECT_EQ(run.status, c.status) << what;
        EXPECT_TRUE(run.out.starts_with(c.out)) << what << run.out;
        EXPECT_TRUE(run.err.starts_with(c.err)) << what << run.err;
        if (c.out.empty()) {
            EXPECT_EQ(run.out, "") << what;
        }
        if (c.err.empty()) {
            EXPECT_EQ(run.err, "") << what;
        } else {
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << what; // one line
        }
    }
}

} // namespace

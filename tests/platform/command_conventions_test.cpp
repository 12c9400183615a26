// The command-line conventions the programs share.

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "platform/command_conventions.h"

namespace {

using platform::ConventionalOption;

TEST(CommandConventions, HelpAndVersionWinOptionsUpToTheDoubleDashAreUnknown) {
    const struct {
        std::vector<std::string_view> args;
        ConventionalOption option;
        std::string_view word;
    } cases[] = {
        {{}, ConventionalOption::none, ""},
        {{"dir", "-", "more"}, ConventionalOption::none, ""},
        {{"-x", "--help"}, ConventionalOption::help, "--help"},
        {{"--version", "-x"}, ConventionalOption::version, "--version"},
        {{"dir", "-x", "--bad"}, ConventionalOption::unknown, "-x"},
        {{"--", "-x", "--help"}, ConventionalOption::none, ""},
        {{"--helps"}, ConventionalOption::unknown, "--helps"},
    };
    for (const auto& c : cases) {
        const platform::OptionScan scan = platform::scanOptions(c.args);
        EXPECT_EQ(scan.option, c.option) << testing::PrintToString(c.args);
        if (c.option == ConventionalOption::unknown) {
            EXPECT_EQ(scan.word, c.word);
        }
    }
}

} // namespace

// The command-line conventions the programs share.

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/command_conventions.h"
#include "platform/version.h"
#include "tests/support/program_run.h"

namespace {

using platform::ConventionalOption;

// The scan goes on past an unknown option, since a later --help or --version still wins; with
// neither, the first unknown word is the one reported, -x and not --bad. A lone - counts as an
// argument, and --helps shows that the whole word has to match.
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
        // The word is compared for unknown options alone; in the other rows it is just a note for
        // the reader.
        if (c.option == ConventionalOption::unknown) {
            EXPECT_EQ(scan.word, c.word);
        }
    }
}

// A status means the command line has been answered: 0 with help or version on out, 2 with a
// complaint on err. nullopt means the program carries on, with nothing printed.
TEST(CommandConventions, TheFrontDoorAnswersEachProgramByItsRules) {
    // The true marks an option that takes a value, which is why -5 after --tally isn't an unknown
    // option. The words --help and -- keep their meaning even in that place: after --tally -- the
    // -x is a plain argument.
    constexpr platform::OwnOption own[] = {{"--json"}, {"--tally", true}};
    const platform::CommandLineRules anywhere{.program = "tool", .usage = "U", .details = "D\n"};
    const platform::CommandLineRules withOwn{
        .program = "tool", .usage = "U", .details = "D\n", .own = own};
    // Here --help and --version count only as the sole argument, and other options are left to the
    // program, so -x gets no answer.
    const platform::CommandLineRules alone{
        .program = "tool", .usage = "U", .details = "D\n", .helpPlace = platform::HelpPlace::alone};
    // answerCommandLine adds the line break after usage; details bring their own.
    const std::string help = "U\nD\n";
    const std::string version = "tool " + std::string(platform::systemVersion) + "\n";
    const std::string unknownX = "tool: unknown option '-x' (tool --help lists the options)\n";
    const struct {
        const platform::CommandLineRules& rules;
        std::vector<std::string_view> args;
        std::optional<int> status;
        std::string out, err;
    } cases[] = {
        {anywhere, {"dir"}, std::nullopt, "", ""},
        {anywhere, {"-x", "--help"}, 0, help, ""},
        {anywhere, {"dir", "--version"}, 0, version, ""},
        {anywhere, {"dir", "-x"}, 2, "", unknownX},
        {anywhere,
         {"--json", "dir"},
         2,
         "",
         "tool: unknown option '--json' (tool --help lists "
         "the options)\n"},
        {withOwn, {"--json", "--tally", "-5", "dir"}, std::nullopt, "", ""},
        {withOwn, {"--tally", "-5", "-x"}, 2, "", unknownX},
        {withOwn, {"--tally", "--help"}, 0, help, ""},
        {withOwn, {"--tally", "--", "-x"}, std::nullopt, "", ""},
        {alone, {"--help"}, 0, help, ""},
        {alone, {"--version"}, 0, version, ""},
        {alone, {"--help", "3"}, std::nullopt, "", ""},
        {alone, {"-x"}, std::nullopt, "", ""},
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(platform::answerCommandLine(c.args, c.rules, out, err), c.status)
            << testing::PrintToString(c.args);
        EXPECT_EQ(out.str(), c.out) << testing::PrintToString(c.args);
        EXPECT_EQ(err.str(), c.err) << testing::PrintToString(c.args);
    }
}

// Every program's --help fits an 80-column terminal.
TEST(CommandConventions, EveryHelpFitsEightyColumns) {
    for (const char* program : {BALLORUM_BIN, BLALARM_BIN, BLCHECK_BIN, BLDEMO_BIN, BLREPORT_BIN}) {
        const test_support::ProgramRun help = test_support::runProgram(program, {"--help"});
        EXPECT_EQ(help.status, 0) << program;
        std::size_t at = 0;
        // at is the start of a line and end its line break, so end - at is the length without the
        // break: for lines ab and c that is 2, then 1 from at = 3.
        for (std::size_t end; (end = help.out.find('\n', at)) != std::string::npos; at = end + 1)
            EXPECT_LE(end - at, 80U) << program << ": " << help.out.substr(at, end - at);
    }
}

} // namespace

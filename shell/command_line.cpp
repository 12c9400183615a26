#include "shell/command_line.h"

#include "platform/command_conventions.h"
#include "program/exit_codes.h"

namespace {

constexpr std::string_view program = "ballorum";

constexpr std::string_view helpText =
    "Usage:  ballorum\n"
    "        ballorum --help | --version\n"
    "The voting program on the shared data directory named by BALLORUM (unset:\n"
    "the current directory). The directory must exist and be writable.\n"
    "  BALLORUM        the data directory, e.g. /srv/vote\n"
    "  COMSPEC, SHELL  the shell of System / Dos\n"
    "See ballorum(1).\n";

} // namespace

std::optional<int> answerCommandLine(std::span<const std::string_view> args, std::ostream& out,
                                     std::ostream& err) {
    const platform::OptionScan scan = platform::scanOptions(args);
    switch (scan.option) {
    case platform::ConventionalOption::help:
        out << helpText << std::flush;
        return finishedExitCode;
    case platform::ConventionalOption::version:
        out << platform::versionLine(program) << '\n' << std::flush;
        return finishedExitCode;
    case platform::ConventionalOption::unknown:
        err << platform::unknownOptionLine(program, scan.word) << '\n' << std::flush;
        return usageErrorExitCode;
    case platform::ConventionalOption::none:
        break;
    }
    return std::nullopt;
}

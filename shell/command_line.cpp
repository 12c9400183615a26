/*
 * Binds the program's name and help texts to the platform's shared command-line handling, which
 * does the parsing and decides on the exit status.
 */
#include "shell/command_line.h"

#include "platform/command_conventions.h"

namespace {

constexpr platform::CommandLineRules rules{
    .program = "ballorum",
    .usage = "Usage:  ballorum\n"
             "        ballorum --help | --version",
    .details = "The voting program on the shared data directory named by BALLORUM (unset:\n"
               "the current directory). The directory must exist and be writable.\n"
               "  BALLORUM        the data directory, e.g. /srv/vote\n"
               "  COMSPEC, SHELL  the shell of System / Dos\n"
               "See ballorum(1).\n",
};

} // namespace

std::optional<int> answerCommandLine(std::span<const std::string_view> args, std::ostream& out,
                                     std::ostream& err) {
    // The answer goes back unchanged: an empty one lets runBallorum go on to the data directory
    // check.
    return platform::answerCommandLine(args, rules, out, err);
}

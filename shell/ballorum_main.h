#pragma once
// The whole run of ballorum, from the command line and the environment to
// the exit status.

#include <span>
#include <string_view>

namespace platform {
class Environment;
}

// 0 after --help, --version or a normal end (System / Exit, Alt-X); the code of a
// platform::ProgramExit (0 after an abandoned log-in, 3 after an elect-file
// failure, 254 or 255 when a dialog cannot be built); 254 when memory runs
// out elsewhere; 1 when the terminal cannot be used or an unexpected error
// ends the run, and when the data directory cannot be used (its message goes
// to standard error); 2 after an unknown option. args are the arguments after
// the program name.
int runBallorum(std::span<const std::string_view> args, const platform::Environment& env);

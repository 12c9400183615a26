#pragma once
// The whole run of ballorum, from the environment to the exit status.

namespace platform {
class Environment;
}

// 0 after a normal end (System / Exit, Alt-X); the code of a
// platform::ProgramExit (0 after an abandoned log-in, 3 after an elect-file
// failure, 254 or 255 when a dialog cannot be built); 254 when memory runs
// out elsewhere; 1 when the terminal cannot be used or an unexpected error
// ends the run (its message goes to standard error).
int runBallorum(const platform::Environment& env);

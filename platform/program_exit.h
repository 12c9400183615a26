#pragma once
// Ending the program: thrown with the exit code, caught in main, so the
// terminal is always restored on the way out and tests can observe the code.

namespace platform {

struct ProgramExit {
    int code;
};

} // namespace platform

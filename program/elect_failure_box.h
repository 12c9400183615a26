#pragma once
// A failure of the elect file ends the program: its box first, then the exit
// with its code. The locks held are released on the way out.

#include "store/elect_errors.h"

class TProgram;

// The exit code that ends the program after failure: electCreateFailureExitCode
// when the file could not be created, else electFailureExitCode.
int exitCodeOf(const store::ElectFailure& failure) noexcept;

[[noreturn]] void failElect(TProgram& app, const store::ElectFailure& failure);

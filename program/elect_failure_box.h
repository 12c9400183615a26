#pragma once
// A failure of the elect file ends the program: its box first, then the exit
// with its code. The locks held are released on the way out.

#include "store/elect_errors.h"

class TProgram;

[[noreturn]] void failElect(TProgram& app, const store::ElectFailure& failure);

#pragma once
// The data directory checked before the screen is taken, so that a wrong
// "BALLORUM" is one clear line on a usable terminal, not files created in
// the wrong place or a failure behind the full-screen program.

#include <optional>
#include <string>

#include "platform/environment.h"

// Why the data directory that "BALLORUM" names (the current directory when
// it is unset) cannot be used, as one line without the program's name;
// nothing when it can. A set but empty value is refused: it is far more
// likely a script's missing variable than a wish for the current directory.
std::optional<std::string> dataDirProblem(const platform::Environment& env);

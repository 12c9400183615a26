#pragma once
// Running the user's command processor interactively, for System / Dos.

#include <string>

#include "platform/environment.h"

namespace platform {

// The program to run: "COMSPEC" if set and not empty, else "SHELL", else /bin/sh.
std::string commandProcessor(const Environment& env);

// Runs it with no arguments (no command string) through fork/exec and waits
// until it ends. Answers false when it could not be started.
bool runCommandProcessor(const Environment& env);

} // namespace platform

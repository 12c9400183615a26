#pragma once
// The password of --as, asked on the controlling terminal (/dev/tty) with
// its echo off, so that it is neither shown nor read from a pipe.

#include <optional>
#include <string>

namespace report {

// Shows prompt and reads one line without echo; the echo comes back however
// the read ends. None when there is no terminal or its input ended. The
// caller clears the text (clearSecret) once it is checked.
std::optional<std::string> askPassword(const std::string& prompt);

// Overwrites text in place before it is released.
void clearSecret(std::string& text);

} // namespace report

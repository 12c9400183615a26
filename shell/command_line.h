#pragma once
// ballorum's command line: --help and --version; other arguments are
// ignored, options it does not know are refused.

#include <optional>
#include <ostream>
#include <span>
#include <string_view>

// The exit status when the command line ends the run before it starts
// (help, version, an unknown option); nothing when the program runs.
std::optional<int> answerCommandLine(std::span<const std::string_view> args, std::ostream& out,
                                     std::ostream& err);

#pragma once
// The command-line conventions every program of the system keeps: --help
// and --version answer on standard output and end with status 0; an option
// the program does not know is one line on standard error and status 2.

#include <span>
#include <string>
#include <string_view>

namespace platform {

inline constexpr int usageErrorExitStatus = 2;

enum class ConventionalOption { none, help, version, unknown };

struct OptionScan {
    ConventionalOption option = ConventionalOption::none;
    std::string_view word; // the unknown option
};

// Looks through args (those after the program name) up to "--": the first
// "--help" or "--version" answers, else the first other argument that
// begins with "-" (a lone "-" is an operand) is unknown.
OptionScan scanOptions(std::span<const std::string_view> args);

// "ballorum 1.0"
std::string versionLine(std::string_view program);

// "ballorum: unknown option '-x' (ballorum --help lists the options)"
std::string unknownOptionLine(std::string_view program, std::string_view word);

} // namespace platform

#pragma once
// The command-line conventions every program of the system keeps: --help
// and --version answer on standard output and end with status 0; an option
// the program does not know is one line on standard error and status 2.
// answerCommandLine is the one front door that keeps them.

#include <optional>
#include <ostream>
#include <span>
#include <string_view>

namespace platform {

// The status of a command line a program does not take.
inline constexpr int usageErrorExitStatus = 2;

enum class ConventionalOption { none, help, version, unknown };

struct OptionScan {
    ConventionalOption option = ConventionalOption::none;
    std::string_view word; // the unknown option
};

// An option a program reads itself: never unknown, and the word after one
// that takes a value is that value, not an option.
struct OwnOption {
    std::string_view word;
    bool takesValue = false;
};

// Where --help and --version count and which words are refused.
enum class HelpPlace {
    anywhere, // before "--"; any other word that begins with "-" is unknown
    alone,    // only as the one argument; every other word is the program's
};

struct CommandLineRules {
    std::string_view program; // "blcheck"
    std::string_view usage;   // what --help writes first, and a line feed
    std::string_view details; // what it writes after
    HelpPlace helpPlace = HelpPlace::anywhere;
    std::span<const OwnOption> own = {};
};

// Looks through args (those after the program name) up to "--": the first
// "--help" or "--version" answers, else the first other argument that
// begins with "-" (a lone "-" is an operand) and is not one of own, nor the
// value of one, is unknown.
OptionScan scanOptions(std::span<const std::string_view> args, std::span<const OwnOption> own = {});

// Answers --help (the usage, a line feed, the details), --version
// ("ballorum 1.0") and an unknown option ("ballorum: unknown option '-x'
// (ballorum --help lists the options)") as the conventions say, with the
// status the program ends with; nothing when the program is to run.
std::optional<int> answerCommandLine(std::span<const std::string_view> args,
                                     const CommandLineRules& rules, std::ostream& out,
                                     std::ostream& err);

} // namespace platform

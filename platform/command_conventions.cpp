/*
 * Answers the options common to the programs before a program does its own work. answerCommandLine
 * picks one of two scans by the help place, then turns the scan's result into output and an exit
 * status, or into nothing when the program should go on. The scans only classify words and write
 * nothing.
 */
#include "platform/command_conventions.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/version.h"

namespace platform {

namespace {

const OwnOption* ownOption(std::span<const OwnOption> own, std::string_view word) {
    const auto found =
        std::ranges::find_if(own, [&](const OwnOption& option) { return option.word == word; });
    return found == own.end() ? nullptr : &*found;
}

std::string versionLine(std::string_view program) {
    return std::string(program) + " " + std::string(systemVersion);
}

std::string unknownOptionLine(std::string_view program, std::string_view word) {
    const std::string name(program);
    return name + ": unknown option '" + std::string(word) + "' (" + name +
           " --help lists the options)";
}

OptionScan scanAlone(std::span<const std::string_view> args) {
    // With two or more words even "--help" belongs to the program, so nothing is answered.
    if (args.size() != 1) return {};
    if (args[0] == "--help") return {ConventionalOption::help, args[0]};
    if (args[0] == "--version") return {ConventionalOption::version, args[0]};
    return {};
}

} // namespace

OptionScan scanOptions(std::span<const std::string_view> args, std::span<const OwnOption> own) {
    OptionScan scan;
    bool isValue = false;
    for (const std::string_view arg : args) {
        if (arg == "--") break;
        if (arg == "--help") return {ConventionalOption::help, arg};
        if (arg == "--version") return {ConventionalOption::version, arg};
        // Tested after "--", "--help" and "--version", so these count even where a value is
        // expected. With an own option "-d" that takes a value, "-d -x" skips "-x", while "-d
        // --help" still answers help.
        if (std::exchange(isValue, false)) continue;
        if (const OwnOption* option = ownOption(own, arg)) {
            isValue = option->takesValue;
            continue;
        }
        // Only the first unknown word is kept, and the scan goes on because a later "--help"
        // outranks it: "-x -y" reports "-x", "-x --help" shows the help.
        if (arg.size() > 1 && arg.front() == '-' && scan.option == ConventionalOption::none)
            scan = {ConventionalOption::unknown, arg};
    }
    return scan;
}

std::optional<int> answerCommandLine(std::span<const std::string_view> args,
                                     const CommandLineRules& rules, std::ostream& out,
                                     std::ostream& err) {
    const OptionScan scan =
        rules.helpPlace == HelpPlace::alone ? scanAlone(args) : scanOptions(args, rules.own);
    switch (scan.option) {
    case ConventionalOption::help:
        out << rules.usage << '\n' << rules.details << std::flush;
        return 0;
    case ConventionalOption::version:
        out << versionLine(rules.program) << '\n' << std::flush;
        return 0;
    case ConventionalOption::unknown:
        err << unknownOptionLine(rules.program, scan.word) << '\n' << std::flush;
        return usageErrorExitStatus;
    case ConventionalOption::none:
        break;
    }
    return std::nullopt;
}

} // namespace platform

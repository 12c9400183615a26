#include "platform/command_conventions.h"

#include "platform/version.h"

namespace platform {

OptionScan scanOptions(std::span<const std::string_view> args) {
    OptionScan scan;
    for (const std::string_view arg : args) {
        if (arg == "--") break;
        if (arg == "--help") return {ConventionalOption::help, arg};
        if (arg == "--version") return {ConventionalOption::version, arg};
        if (arg.size() > 1 && arg.front() == '-' && scan.option == ConventionalOption::none)
            scan = {ConventionalOption::unknown, arg};
    }
    return scan;
}

std::string versionLine(std::string_view program) {
    return std::string(program) + " " + std::string(systemVersion);
}

std::string unknownOptionLine(std::string_view program, std::string_view word) {
    const std::string name(program);
    return name + ": unknown option '" + std::string(word) + "' (" + name +
           " --help lists the options)";
}

} // namespace platform

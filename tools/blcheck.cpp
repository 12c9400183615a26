// blcheck DATADIR: checks the elect and categories files of a data directory
// and prints one line per fault and a summary. It only reads.
// Exit status: 0 sound (and after --help, --version), 1 faults found, 2 the
// files cannot be read or the command line is wrong.

#include <cstdio>
#include <exception>
#include <string_view>
#include <vector>

#include "platform/command_conventions.h"
#include "store/data_paths.h"
#include "store/elect_check.h"

namespace {

constexpr std::string_view usageLine = "Usage:  blcheck DATADIR";
constexpr std::string_view helpText =
    "Checks the issues and categories files of the data directory DATADIR\n"
    "(bl_elects.dat, bl_cats.dat): one line per fault and a summary. Only reads.\n"
    "Exit status: 0 sound, 1 faults found, 2 the files cannot be read.\n"
    "See blcheck(1).\n";

int check(const char* dataDir) {
    const store::DataPaths paths = store::DataPaths::fromDataDir(std::string(dataDir));
    try {
        const store::CheckResult result =
            store::checkDataFiles(store::readDataFiles(paths.electsPath, paths.catsPath));
        for (const std::string& fault : result.faults)
            std::printf("%s\n", fault.c_str());
        std::printf("blcheck: %s: %s\n", dataDir, result.summary().c_str());
        return result.sound() ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "blcheck: %s\n", e.what());
        return 2;
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const platform::OptionScan scan = platform::scanOptions(args);
    switch (scan.option) {
    case platform::ConventionalOption::help:
        std::printf("%.*s\n%.*s", static_cast<int>(usageLine.size()), usageLine.data(),
                    static_cast<int>(helpText.size()), helpText.data());
        return 0;
    case platform::ConventionalOption::version:
        std::printf("%s\n", platform::versionLine("blcheck").c_str());
        return 0;
    case platform::ConventionalOption::unknown:
        std::fprintf(stderr, "%s\n", platform::unknownOptionLine("blcheck", scan.word).c_str());
        return platform::usageErrorExitStatus;
    case platform::ConventionalOption::none:
        break;
    }
    if (argc != 2) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(usageLine.size()), usageLine.data());
        return platform::usageErrorExitStatus;
    }
    return check(argv[1]);
}

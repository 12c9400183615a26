// blcheck [--recover] DATADIR: checks the elect, categories, names and setup
// files of a data directory and prints one line per fault, one "note:" line per
// harmless leftover of a crash (which later operations handle), and a
// summary. It only reads, unless asked to recover: --recover first takes the
// elect file's header lock, as every change does, which completes (or, when
// that cannot be done, undoes) a change that a workstation's death cut short.
// Exit status: 0 sound, notes or not (and after --help, --version), 1 faults
// found, 2 the files cannot be read, the recovery failed or the command line
// is wrong.

#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/command_conventions.h"
#include "platform/file_error.h"
#include "platform/lock_probe.h"
#include "store/data_paths.h"
#include "store/elect_check.h"
#include "store/elect_file.h"
#include "store/history_check.h"
#include "store/names_check.h"
#include "store/names_file.h"
#include "store/outcome_text.h"
#include "store/setup_file.h"

namespace {

constexpr platform::CommandLineRules rules{
    .program = "blcheck",
    .usage = "Usage:  blcheck [--recover] DATADIR",
    .details = "Checks the issues, categories, names and setup files of the data\n"
               "directory DATADIR (bl_elects.dat with its journal bl_elects.jnl,\n"
               "bl_cats.dat, bl_names.dat, bl_setup.dat): one line per fault, one\n"
               "\"note:\" line per harmless leftover of a crash, and a summary. Only reads.\n"
               "  --recover  first puts right a change that a workstation's death cut\n"
               "             short (under the header lock, as the next change would)\n"
               "Exit status: 0 sound, 1 faults found, 2 the files cannot be read.\n"
               "See blcheck(1).\n",
};
constexpr std::string_view recoverOption = "--recover";

const char* recoveryText(store::Recovery recovery) {
    switch (recovery) {
    case store::Recovery::none:
        return "no change was cut short";
    case store::Recovery::completed:
        return "a change cut short was completed";
    case store::Recovery::ignored:
        return "a log with a damaged header, or not this file's, was started afresh";
    }
    return "";
}

// Puts right a change cut short; false (with a message) when it cannot.
bool recover(const char* dataDir, const store::DataPaths& paths) {
    try {
        store::ElectFile elect;
        const std::optional<store::Recovery> done = elect.recoverElectFile(paths.electsPath);
        if (!done) {
            std::fprintf(stderr, "blcheck: %s: %s\n", paths.electsPath.c_str(),
                         std::string(store::outcomeText(store::Outcome::busy)).c_str());
            return false;
        }
        std::printf("blcheck: %s: %s\n", dataDir, recoveryText(*done));
        return true;
    } catch (const store::ElectFailure& e) {
        std::fprintf(stderr, "blcheck: %s: %s (%s)\n", paths.electsPath.c_str(), e.what(),
                     platform::errorText(e.error()).c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "blcheck: %s: %s\n", paths.electsPath.c_str(), e.what());
    }
    return false;
}

// The accounts, or none when the names file cannot be read (its own check
// says why).
store::NamesSnapshot namesForHistory(const std::string& path) {
    try {
        return store::readNamesSnapshot(path);
    } catch (const store::NamesFileError&) {
        return {};
    }
}

int check(const char* dataDir, bool recovering) {
    const store::DataPaths paths = store::DataPaths::fromDataDir(std::string(dataDir));
    if (recovering && !recover(dataDir, paths)) return 2;
    try {
        const store::DataSnapshot snapshot = store::readDataFiles(paths.electsPath, paths.catsPath);
        store::CheckResult result = store::checkDataFiles(snapshot);
        for (const store::NamesFindings& found :
             {store::checkNamesFile(paths.namesPath), store::checkSetupFile(paths.setupPath)}) {
            result.faults.insert(result.faults.end(), found.faults.begin(), found.faults.end());
            result.notes.insert(result.notes.end(), found.notes.begin(), found.notes.end());
        }
        if (result.sound()) {
            // The present against the history: only on sound files, whose
            // lists and chains can be walked.
            const store::HistoryFindings found = store::checkHistory(
                store::readHistoryFile(store::historyPathBeside(paths.electsPath)), snapshot,
                result, namesForHistory(paths.namesPath),
                store::readSetupSnapshot(paths.setupPath));
            result.faults.insert(result.faults.end(), found.faults.begin(), found.faults.end());
            result.notes.insert(result.notes.end(), found.notes.begin(), found.notes.end());
        }
        // As ballorum refuses to write there, a directory without working
        // locks is a fault of its own.
        const std::string locks = platform::lockFailure(paths.dataDir, paths.electsPath);
        if (!locks.empty()) result.faults.push_back(std::string(dataDir) + ": " + locks);
        for (const std::string& fault : result.faults)
            std::printf("%s\n", fault.c_str());
        for (const std::string& note : result.notes)
            std::printf("note: %s\n", note.c_str());
        std::printf("blcheck: %s: %s\n", dataDir, result.summary().c_str());
        return result.sound() ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "blcheck: %s\n", e.what());
        return 2;
    }
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const bool recovering = !args.empty() && args.front() == recoverOption;
    if (recovering) args.erase(args.begin());
    if (const std::optional<int> answered =
            platform::answerCommandLine(args, rules, std::cout, std::cerr))
        return *answered;
    if (args.size() != 1) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(rules.usage.size()), rules.usage.data());
        return platform::usageErrorExitStatus;
    }
    return check(argv[argc - 1], recovering);
}

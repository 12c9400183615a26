// blcheck DATADIR: checks the elect and categories files of a data directory
// and prints one line per fault and a summary. It only reads.
// Exit status: 0 sound, 1 faults found, 2 the files cannot be read.

#include <cstdio>
#include <exception>

#include "store/data_paths.h"
#include "store/elect_check.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage:  blcheck DATADIR\n");
        return 2;
    }
    const store::DataPaths paths = store::DataPaths::fromDataDir(std::string(argv[1]));
    try {
        const store::CheckResult result =
            store::checkDataFiles(store::readDataFiles(paths.electsPath, paths.catsPath));
        for (const std::string& fault : result.faults)
            std::printf("%s\n", fault.c_str());
        std::printf("blcheck: %s: %s\n", argv[1], result.summary().c_str());
        return result.sound() ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "blcheck: %s\n", e.what());
        return 2;
    }
}

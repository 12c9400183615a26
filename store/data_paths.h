#pragma once
// Where the data files live: the data directory given by "BALLORUM" and the
// path of every file in it. Every data file is opened through these paths.

#include <optional>
#include <string>

#include "platform/environment.h"

namespace store {

inline constexpr const char* dataDirVariable = "BALLORUM";

struct DataPaths {
    std::string dataDir; // empty, or ending in "/"
    std::string setupPath;
    std::string namesPath;
    std::string catsPath;
    std::string electsPath;
    std::string notePath;
    std::string readMePath;

    // From the value of "BALLORUM": unset or empty means the current
    // directory (bare file names); otherwise "/" is appended when missing.
    static DataPaths fromDataDir(const std::optional<std::string>& value);
    static DataPaths fromEnvironment(const platform::Environment& env);
};

} // namespace store

/*
 * Builds the path of each data file by joining its name to the directory, without looking at the
 * disk.
 */
#include "store/data_paths.h"

namespace store {

DataPaths DataPaths::fromDataDir(const std::optional<std::string>& value) {
    DataPaths paths;
    if (value) paths.dataDir = *value;
    // "data" becomes "data/"; an empty directory stays empty, as "/" would put the files in the
    // root.
    if (!paths.dataDir.empty() && paths.dataDir.back() != '/') paths.dataDir += '/';
    paths.setupPath = paths.dataDir + "bl_setup.dat";
    paths.namesPath = paths.dataDir + "bl_names.dat";
    paths.catsPath = paths.dataDir + "bl_cats.dat";
    paths.electsPath = paths.dataDir + "bl_elects.dat";
    paths.notePath = paths.dataDir + "bl_note.dat";
    paths.readMePath = paths.dataDir + "read.me";
    return paths;
}

DataPaths DataPaths::fromEnvironment(const platform::Environment& env) {
    return fromDataDir(env.get(dataDirVariable));
}

} // namespace store

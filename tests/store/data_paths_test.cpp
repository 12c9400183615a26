/*
 * Checks how the data directory setting becomes the full path of each data file. The table feeds
 * fromDataDir directly with set, empty and unset values, and a last test goes through an
 * environment lookup to the same result. File names are joined by plain concatenation, so the
 * directory must already end in a slash or be empty.
 */
#include "store/data_paths.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct PathCase {
    // No value stands for a variable that is not set, as distinct from one set to an empty string.
    std::optional<std::string> value;
    std::string dataDir;
};

class DataPathsTable : public ::testing::TestWithParam<PathCase> {};

TEST_P(DataPathsTable, EveryPathIsTheDirectoryAndItsFileName) {
    const PathCase& c = GetParam();
    const store::DataPaths p = store::DataPaths::fromDataDir(c.value);
    EXPECT_EQ(p.dataDir, c.dataDir);
    EXPECT_EQ(p.setupPath, c.dataDir + "bl_setup.dat");
    EXPECT_EQ(p.namesPath, c.dataDir + "bl_names.dat");
    EXPECT_EQ(p.catsPath, c.dataDir + "bl_cats.dat");
    EXPECT_EQ(p.electsPath, c.dataDir + "bl_elects.dat");
    EXPECT_EQ(p.notePath, c.dataDir + "bl_note.dat");
    EXPECT_EQ(p.readMePath, c.dataDir + "read.me");
}

// 205 characters, which must come through uncut with the slash as the 206th.
const std::string longDir = "/srv/" + std::string(200, 'd');

INSTANTIATE_TEST_SUITE_P(
    DataPaths, DataPathsTable,
    ::testing::Values(PathCase{std::nullopt, ""},              // unset: current directory
                      PathCase{std::string(), ""},             // empty: the same
                      PathCase{"/srv/vote", "/srv/vote/"},     // separator appended
                      PathCase{"/srv/vote/", "/srv/vote/"},    // not doubled
                      PathCase{"/", "/"},                      // the root
                      PathCase{"data", "data/"},               // relative
                      PathCase{"F:", "F:/"},                   // no other separator counts
                      PathCase{"share\\vote", "share\\vote/"}, // a backslash is no separator
                      PathCase{longDir, longDir + "/"}));      // no length limit

// The fake environment starts without the variable, which gives a bare file name. The second call
// must see the value set in between, so the first result may not be kept.
TEST(DataPaths, FromEnvironmentReadsBallorum) {
    platform::FakeEnvironment env;
    EXPECT_EQ(store::DataPaths::fromEnvironment(env).namesPath, "bl_names.dat");
    env.values["BALLORUM"] = "/srv/vote";
    EXPECT_EQ(store::DataPaths::fromEnvironment(env).namesPath, "/srv/vote/bl_names.dat");
}

} // namespace

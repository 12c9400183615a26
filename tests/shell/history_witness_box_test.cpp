#include "shell/history_witness_box.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/shell/shell_fixture.h"
#include "tests/support/screen_assert.h"

namespace {

class HistoryWitnessBoxTest : public shell_test::ShellFixture {
  protected:
    HistoryWitnessBoxTest() { env.values["XDG_STATE_HOME"] = dir.path() + "/state"; }

    // Cuts the history's last record off, as a hand edit would.
    void cutLastRecord() const {
        const std::string path = dataDir + "/bl_history.dat";
        std::array<unsigned char, 4> length{};
        {
            std::ifstream in(path, std::ios::binary);
            in.seekg(-4, std::ios::end);
            in.read(reinterpret_cast<char*>(length.data()), 4);
        }
        const std::uintmax_t last =
            length[0] | (length[1] << 8) | (length[2] << 16) | (std::uintmax_t{length[3]} << 24);
        std::filesystem::resize_file(path, std::filesystem::file_size(path) - last);
    }
};

TEST_F(HistoryWitnessBoxTest, AHistoryCutByHandIsWarnedOfBeforeTheLogInAndOnlyOnce) {
    for (int i = 0; i < 2; ++i) { // the first account, then a log-in that sees it
        start();
        runUntilInputEnds();
        app.reset();
    }
    EXPECT_FALSE(shows("blcheck"));
    cutLastRecord();

    runUntilInputEnds(
        [&] { app = std::make_unique<TVoteApp>(screen, paths(), env, clock, settings()); });
    EXPECT_SCREEN_AT(screen, messageBoxArea, R"(
╔═[■]══════════ Warning ═══════════════╗
║                                      ║
║  The history was changed since this  ║
║   workstation last saw it. Ask the   ║
║    program manager to run blcheck.   ║
║                                      ║
║                 OK    ▄              ║
║               ▀▀▀▀▀▀▀▀▀              ║
╚══════════════════════════════════════╝)");

    app.reset();
    start(); // no warning: the end seen is the history's end now
    runUntilInputEnds();
    EXPECT_TRUE(shows("Ann Able"));
    EXPECT_FALSE(shows("blcheck"));
}

} // namespace

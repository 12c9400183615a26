#pragma once
// ballorum's application on the in-memory terminal, over a fresh data
// directory, with a clock that stands still. start() logs in as the first
// account; the test then queues keys and runs the main loop until they run
// out, and reads the screen.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/environment.h"
#include "shell/vote_app.h"
#include "store/data_paths.h"
#include "tests/platform/scratch_dir.h"
#include "tv/keys.h"
#include "tv/test_screen.h"

namespace shell_test {

inline constexpr store::PasswordCost cheapCost{16, 1, 1};
// Tue Nov 14 2023, 22:13:20 UTC.
inline constexpr std::time_t fixedNow = 1700000000;

class ShellFixture : public ::testing::Test {
  protected:
    platform_test::ScratchDir dir;
    platform::FakeEnvironment env;
    platform::FixedClock clock{fixedNow};
    TTestScreen screen{80, 25};
    std::FILE* shellOutput = std::tmpfile();
    std::unique_ptr<TVoteApp> app;

    ~ShellFixture() override {
        app.reset();
        if (shellOutput != nullptr) std::fclose(shellOutput);
    }

    // The data directory; a test may choose another under dir.
    std::string dataDir = dir.path();

    store::DataPaths paths() const { return store::DataPaths::fromDataDir(dataDir); }

    VoteAppSettings settings() const {
        VoteAppSettings s;
        s.shellOutput = shellOutput;
        s.passwordCost = cheapCost;
        s.lockWait.total = std::chrono::milliseconds{50};
        return s;
    }

    // The keys that open a new account at the log-in: the name, Yes, the
    // password and its confirmation.
    void typeNewAccount(const std::string& name, const std::string& password = "pw") {
        screen.text(name).key(kbEnter).key(kbEnter);
        screen.text(password).key(kbEnter).text(password).key(kbEnter);
    }

    // Builds the application; its log-in opens the first account, or logs
    // in to it when an earlier start in this test opened it.
    TVoteApp& start() {
        if (std::filesystem::exists(paths().namesPath))
            screen.text("Ann Able").key(kbEnter).text("pw").key(kbEnter);
        else
            typeNewAccount("Ann Able");
        app = std::make_unique<TVoteApp>(screen, paths(), env, clock, settings());
        return *app;
    }

    // Runs the main loop until the queued input is used up; the screen then
    // shows where the program waits.
    void runUntilInputEnds() {
        try {
            app->run();
            ADD_FAILURE() << "the program ended before the input ran out";
        } catch (const TInputExhausted&) {
        }
    }

    void writeFile(const std::string& name, const std::string& content) const {
        std::ofstream(dataDir + "/" + name, std::ios::binary) << content;
    }

    bool shows(const std::string& text) const {
        return screen.text().find(text) != std::string::npos;
    }

    std::string statusRow() const { return screen.row(screen.size().y - 1); }

    std::string shellOutputText() const {
        std::string text;
        std::rewind(shellOutput);
        for (int c = std::getc(shellOutput); c != EOF; c = std::getc(shellOutput))
            text += static_cast<char>(c);
        return text;
    }
};

} // namespace shell_test

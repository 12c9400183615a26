#pragma once
// ballorum's application on the shared UI fixture. start() logs in as the
// first account; the test then queues keys and runs the main loop until they
// run out, and reads the screen.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/environment.h"
#include "shell/vote_app.h"
#include "store/data_paths.h"
#include "terminal/test_screen.h"
#include "tests/support/ui_fixture.h"
#include "tv/keys.h"

namespace shell_test {

using test_support::cheapCost;
using test_support::fixedNow;

class ShellFixture : public test_support::UiFixture {
  protected:
    platform::FakeEnvironment env;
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
        s.fileOptions.lockWait.total = std::chrono::milliseconds{50};
        return s;
    }

    // Builds the application; its log-in opens the first account, or logs
    // in to it when an earlier start in this test opened it.
    TVoteApp& start() {
        if (std::filesystem::exists(paths().namesPath))
            typeLogIn("Ann Able");
        else
            typeNewAccount("Ann Able");
        app = std::make_unique<TVoteApp>(screen, paths(), env, clock, settings());
        return *app;
    }

    // Runs the main loop until the queued input is used up; the screen then
    // shows where the program waits.
    using UiFixture::runUntilInputEnds;
    void runUntilInputEnds() {
        UiFixture::runUntilInputEnds([&] { app->run(); });
    }

    void writeFile(const std::string& name, const std::string& content) const {
        std::ofstream(dataDir + "/" + name, std::ios::binary) << content;
    }

    std::string shellOutputText() const {
        std::string text;
        std::rewind(shellOutput);
        for (int c = std::getc(shellOutput); c != EOF; c = std::getc(shellOutput))
            text += static_cast<char>(c);
        return text;
    }
};

} // namespace shell_test

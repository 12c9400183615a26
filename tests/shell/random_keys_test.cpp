// The whole program under a seeded random mix of keys, text and clicks: a
// manager logged in to a demo directory full of issues goes through every
// menu and dialog it can reach, for thousands of events, and nothing may
// crash (under the sanitizers nothing may be reported either), and blcheck
// must find the files sound afterwards. Alt-X, an abandoned log-in and the
// like end a run; the next one logs in again.
//
// BALLORUM_RANDOM_EVENTS=N runs N events per seed instead of the suite's
// few thousand and prints how many ran.

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/program_exit.h"
#include "shell/vote_app.h"
#include "store/data_paths.h"
#include "store/names_file.h"
#include "terminal/test_screen.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_dir.h"
#include "tv/keys.h"

namespace {

const std::vector<ushort> keys = {
    kbEnter, kbEnter,     kbEnter, kbEsc,     kbEsc,      kbTab,       kbShiftTab, kbUp,    kbDown,
    kbDown,  kbLeft,      kbRight, kbHome,    kbEnd,      kbPgUp,      kbPgDn,     kbSpace, kbBack,
    kbDel,   kbIns,       kbF1,    kbF2,      kbF3,       kbF4,        kbF5,       kbF6,    kbF7,
    kbF8,    kbF9,        kbF10,   kbAltS,    kbAltS,     kbAltI,      kbAltI,     kbAltV,  kbAltV,
    kbAltH,  kbAltO,      kbAltC,  kbAltY,    kbAltN,     kbAltR,      kbAltX,     kbAlt1,  kbAlt2,
    kbCtrlY, kbCtrlEnter, kbAltF3, kbShiftF1, kbCtrlLeft, kbCtrlRight,
};

std::size_t eventsPerSeed() {
    const char* wanted = std::getenv("BALLORUM_RANDOM_EVENTS");
    const long n = wanted != nullptr ? std::atol(wanted) : 0;
    return n > 0 ? static_cast<std::size_t>(n) : 3000;
}

// Queues count events of the seeded mix.
void queueRandom(TTestScreen& screen, std::mt19937& random, std::size_t count) {
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<std::size_t> key(0, keys.size() - 1);
    std::uniform_int_distribution<int> letter(32, 126), x(0, 79), y(0, 24), length(1, 6);
    for (std::size_t i = 0; i < count; ++i) {
        switch (kind(random)) {
        case 0:
        case 1: {
            std::string typed;
            for (int n = length(random); n > 0; --n)
                typed += static_cast<char>(letter(random));
            screen.text(typed);
            break;
        }
        case 2:
            screen.click(x(random), y(random), kind(random) == 0);
            break;
        default:
            screen.key(keys[key(random)]);
            break;
        }
    }
}

class RandomKeys : public ::testing::TestWithParam<unsigned> {
  protected:
    test_support::ScratchDir dir;
    platform::FakeEnvironment env;
    platform::FixedClock clock{1700000000};
    std::FILE* shellOutput = std::tmpfile();
    ~RandomKeys() override { std::fclose(shellOutput); }
};

TEST_P(RandomKeys, NothingCrashesAndTheFilesStaySound) {
    ASSERT_EQ(test_support::runProgram(BLDEMO_BIN, {dir.path()}).status, 0);
    env.values["COMSPEC"] = "/bin/true";
    VoteAppSettings settings;
    settings.shellOutput = shellOutput;
    settings.fileOptions.lockWait.total = std::chrono::milliseconds{50};
    std::mt19937 random(GetParam());
    const std::size_t wanted = eventsPerSeed();
    std::size_t ran = 0, runs = 0;
    // The keys may rename the manager or change its password: each run
    // starts from its first record again, so every run logs in.
    store::NamesFile names;
    names.openNamesFile(store::DataPaths::fromDataDir(dir.path()).namesPath);
    const store::AccountRecord manager = *names.readAccount(0);
    while (ran < wanted) {
        ASSERT_EQ(names.updateAccount(0, [&](store::AccountRecord& r) { r = manager; }),
                  store::Outcome::done);
        // A fresh terminal each run: nothing of the last one's input is left.
        TTestScreen screen(80, 25);
        screen.text("Ada").key(kbEnter).text("ada").key(kbEnter);
        const std::size_t chunk = std::min<std::size_t>(wanted - ran, 500);
        queueRandom(screen, random, chunk);
        ++runs;
        try {
            TVoteApp app(screen, store::DataPaths::fromDataDir(dir.path()), env, clock, settings);
            app.run();
        } catch (const TInputExhausted&) {
        } catch (const platform::ProgramExit&) {
        }
        // Only the events the run took count; an early end leaves the rest.
        ran += chunk - std::min(chunk, screen.pending());
    }
    if (std::getenv("BALLORUM_RANDOM_EVENTS") != nullptr)
        std::cout << "seed " << GetParam() << ": " << ran << " events in " << runs << " runs\n";

    const test_support::ProgramRun check = test_support::runProgram(BLCHECK_BIN, {dir.path()});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomKeys, ::testing::Values(1u, 2u, 3u));

} // namespace

#pragma once
// A workstation on a fresh data directory, an application on the in-memory
// terminal, and helpers to run a modal step and see how it ended. Passwords
// are hashed at a cheap cost here.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/program_exit.h"
#include "program/workstation.h"
#include "store/names_file.h"
#include "store/password_hash.h"
#include "store/setup_file.h"
#include "tests/platform/scratch_dir.h"
#include "tv/program.h"
#include "tv/test_screen.h"

namespace accounts_test {

inline constexpr store::PasswordCost cheapCost{16, 1, 1};

inline TProgInit defaultCreators() {
    return TProgInit{&TProgram::initStatusLine, &TProgram::initMenuBar, &TProgram::initDeskTop};
}

class WorkstationFixture : public ::testing::Test {
  protected:
    platform_test::ScratchDir dir;
    platform::FixedClock clock{1700000000};
    TTestScreen screen{80, 25};
    TApplication app{screen, defaultCreators()};
    std::unique_ptr<Workstation> ws = makeWorkstation();

    std::unique_ptr<Workstation> makeWorkstation() {
        platform::WaitPolicy wait;
        wait.total = std::chrono::milliseconds{200};
        auto w = std::make_unique<Workstation>(store::DataPaths::fromDataDir(dir.path()), clock,
                                               platform::SysCalls::real(), wait);
        w->passwordCost = cheapCost;
        return w;
    }

    // The exit code step ended the program with; -1 when it returned.
    template <class Step> int exitCodeOf(Step step) {
        try {
            step();
        } catch (const platform::ProgramExit& e) {
            return e.code;
        }
        return -1;
    }

    // Runs step until the scripted input runs out, so the screen shows
    // where it waits.
    template <class Step> void runUntilInputEnds(Step step) {
        try {
            step();
            ADD_FAILURE() << "the step ended before the input ran out";
        } catch (const TInputExhausted&) {
        }
    }

    // Stores an account directly, as another workstation would have.
    void addAccount(const std::string& name, const std::string& password,
                    std::uint16_t privileges) {
        store::NamesFile names;
        names.openNamesFile(ws->paths.namesPath);
        store::AccountRecord record;
        record.setName(name);
        store::setPassword(record, password, cheapCost);
        record.privileges = privileges;
        ASSERT_TRUE(names.appendAccount(record).appended());
    }

    std::vector<store::AccountRecord> storedAccounts() {
        store::NamesFile names;
        names.openNamesFile(ws->paths.namesPath);
        return names.readAllAccounts();
    }

    void setSetup(std::uint16_t newAccountPrivileges, std::uint16_t disallowNewAccounts) {
        store::SetupRecord setup;
        setup.newAccountPrivileges = newAccountPrivileges;
        setup.disallowNewAccounts = disallowNewAccounts;
        ASSERT_EQ(store::saveSetup(ws->paths.setupPath, setup), store::SaveStatus::saved);
    }
};

} // namespace accounts_test

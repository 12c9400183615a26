#pragma once
// The one fixture of the UI tests: a fresh data directory, a clock that
// stands still, the in-memory terminal and the helpers every UI test needs.
// WorkstationFixture adds an application and a workstation on that
// directory, to run one dialog or walk on its own:
//
//   class LoginTest : public test_support::WorkstationFixture {};
//   TEST_F(LoginTest, AsksForTheName) {
//       runUntilInputEnds([&] { logIn(app, *ws); });
//       EXPECT_SCREEN_AT(screen, TRect(17, 10, 61, 13), R"(...)");
//   }
//
// Queue the keys on screen first; runUntilInputEnds then stops where the
// program waits, and exitCodeOf tells how a step that ends came out
// (tests/support/scripted_run.h has them for the framework's own tests).
// Passwords are hashed at a cheap cost throughout.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "program/workstation.h"
#include "store/account_record.h"
#include "store/data_paths.h"
#include "store/names_file.h"
#include "store/password_hash.h"
#include "store/setup_file.h"
#include "terminal/test_screen.h"
#include "tests/support/cheap_cost.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/screen_assert.h"
#include "tests/support/scripted_run.h"
#include "tv/keys.h"
#include "tv/program.h"

namespace test_support {

// Tue Nov 14 2023, 22:13:20 UTC.
inline constexpr std::time_t fixedNow = 1700000000;

// The keys that open a new account at the log-in: the name, Yes, the
// password and its confirmation.
inline void typeNewAccount(TTestScreen& screen, const std::string& name,
                           const std::string& password, const std::string& confirmation) {
    screen.text(name).key(kbEnter).key(kbEnter);
    screen.text(password).key(kbEnter).text(confirmation).key(kbEnter);
}

// The keys that log in to an account: the name and the password.
inline void typeLogIn(TTestScreen& screen, const std::string& name, const std::string& password) {
    screen.text(name).key(kbEnter).text(password).key(kbEnter);
}

class UiFixture : public ::testing::Test {
  protected:
    ScratchDir dir;
    platform::FixedClock clock{fixedNow};
    TTestScreen screen{80, 25};
    // Where a message box (messageBox) stands on this screen.
    inline static const TRect messageBoxArea{20, 8, 60, 17};

    bool shows(std::string_view text) const { return test_support::shows(screen, text); }
    std::string statusRow() const { return screen.row(screen.size().y - 1); }

    void typeNewAccount(const std::string& name, const std::string& password = "pw") {
        test_support::typeNewAccount(screen, name, password, password);
    }
    void typeNewAccount(const std::string& name, const std::string& password,
                        const std::string& confirmation) {
        test_support::typeNewAccount(screen, name, password, confirmation);
    }
    void typeLogIn(const std::string& name, const std::string& password = "pw") {
        test_support::typeLogIn(screen, name, password);
    }

    template <class Step> void runUntilInputEnds(Step step) {
        test_support::runUntilInputEnds(step);
    }
    template <class Step> int exitCodeOf(Step step) { return test_support::exitCodeOf(step); }
};

inline TProgInit defaultCreators() {
    return TProgInit{&TProgram::initStatusLine, &TProgram::initMenuBar, &TProgram::initDeskTop};
}

class WorkstationFixture : public UiFixture {
  protected:
    TApplication app{screen, defaultCreators()};
    std::unique_ptr<Workstation> ws = makeWorkstation();

    // Another workstation on the same data directory, as one at the next
    // desk; its locks wait briefly unless the test waits longer.
    std::unique_ptr<Workstation>
    makeWorkstation(std::chrono::milliseconds lockWait = std::chrono::milliseconds{200}) {
        platform::WaitPolicy wait;
        wait.total = lockWait;
        auto w = std::make_unique<Workstation>(store::DataPaths::fromDataDir(dir.path()), clock,
                                               store::FileOptions{.lockWait = wait});
        w->passwordCost = cheapCost;
        return w;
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
        ASSERT_TRUE(names.appendAccount(record).done());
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
        ASSERT_EQ(store::saveSetup(ws->paths.setupPath, setup), store::Outcome::done);
    }
};

} // namespace test_support

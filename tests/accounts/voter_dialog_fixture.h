#pragma once
// Accounts on file and a workstation logged in to one of them, for the
// tests of the voter list's dialogs and the password change: the voter
// lines are built as a log-in builds them.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "accounts/login.h"
#include "store/account_record.h"
#include "store/names_file.h"
#include "store/password_hash.h"
#include "store/privileges.h"
#include "tests/support/file_bytes.h"
#include "tests/support/ui_fixture.h"
#include "tv/keys.h"

namespace accounts_test {

class VoterDialogFixture : public test_support::WorkstationFixture {
  protected:
    // This workstation logged in to account n (already on file) with the
    // privilege word the log-in would give it.
    void logInAs(std::int16_t n, std::uint16_t privileges) {
        logInFiles(*ws);
        ws->currentUser =
            CurrentUser{n, storedAccounts().at(static_cast<std::size_t>(n)).nameText(), privileges};
    }
    // What a log-in leaves of the names file in w: open, voter lines built.
    static void logInFiles(Workstation& w) {
        w.names.openNamesFile(w.paths.namesPath, w.fileOptions);
        w.rebuildVoterLines(w.names.readAllAccounts());
    }

    store::AccountRecord stored(std::int32_t n) {
        return storedAccounts().at(static_cast<std::size_t>(n));
    }
    // The plain 50 bytes of account n.
    std::string storedBytes(std::int32_t n) {
        const store::AccountRecord r = stored(n);
        return std::string(reinterpret_cast<const char*>(&r), sizeof r);
    }
    test_support::Bytes namesFile() const { return test_support::readBytes(ws->paths.namesPath); }

    bool opens(std::int32_t n, const std::string& typed) {
        return store::passwordMatches(stored(n), typed, test_support::cheapCost);
    }

    // The keys that choose the voter list's row of the account whose name
    // begins with name.
    void chooseInList(const std::string& name) {
        screen.key(kbHome);
        for (ccIndex i = 0; i < ws->voterList.getCount(); ++i) {
            if (ws->voterList.at(i).starts_with(name)) {
                screen.key(kbEnter);
                return;
            }
            screen.key(kbDown);
        }
        ADD_FAILURE() << name << " is not in the voter list";
    }
};

} // namespace accounts_test

#pragma once
// Everything one running ballorum knows: where the data lives, the settings,
// who is logged in, the open data files and the lists built from them. The
// application owns one; tests may hold several against one data directory,
// as several workstations would.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "program/current_user.h"
#include "program/issue_tally.h"
#include "store/account_record.h"
#include "store/categories_file.h"
#include "store/data_paths.h"
#include "store/elect_file.h"
#include "store/file_options.h"
#include "store/names_file.h"
#include "store/password_hash.h"
#include "store/setup_record.h"
#include "tv/collections.h"

class Workstation {
  public:
    Workstation(store::DataPaths dataPaths, const platform::Clock& wallClock,
                store::FileOptions options = {});
    // The open files' locks refer to their handles: a workstation stays put.
    Workstation(const Workstation&) = delete;
    Workstation& operator=(const Workstation&) = delete;

    store::DataPaths paths;
    const platform::Clock& clock;
    // The system calls and the lock wait of every data file this
    // workstation opens: each open and each setup or note call is given it.
    store::FileOptions fileOptions;
    // Every workstation of a group must hash with the same cost; tests use a
    // cheap one.
    store::PasswordCost passwordCost = store::defaultPasswordCost;

    store::SetupRecord setup;
    CurrentUser currentUser;

    store::NamesFile names;
    store::ElectFile elect;
    store::CategoriesFile categories;

    // Sorted texts shown by the list boxes. Each is derived: categoryList
    // from categoryTexts, voterList from the accounts of the last log-in;
    // only the operations below change them (a dialog may add an entry of
    // its own for as long as it runs).
    TStringCollection categoryList{64, 1};
    TStringCollection voterList{64, 16};

    // The counts and lines of the issue being visited.
    IssueTally tally;

    // The list text of each category by index, as this workstation knows
    // them; categoryList holds the same texts, sorted. Read it here; change
    // it with setCategoryTexts or appendCategory.
    store::CategoryTexts categoryTexts{};

    // The voter selection list's memory: the row last chosen with OK (an
    // index into voterList's order, kept across calls and log-ins) and that
    // row's text.
    std::uint16_t voterFocus = 0;
    std::string chosenVoterLine;

    // What the information panel shows.
    std::string voterCountText;
    std::string categoryCountText;
    std::string issueCountText;

    // Installed by the shell: asks the information panel to draw again after
    // a count text changed.
    std::function<void()> redrawInfoPanel = [] {};

    // The voter line of account n, or an empty text when it has none (an
    // account without a name, or one this workstation does not know).
    // The text lasts until voterList next changes.
    std::string_view accountLine(std::int32_t n) const;
    // The name account n is shown by: from its voter line, or "account #n".
    std::string accountName(std::int32_t n) const;

    // The voter lines of the accounts of one walk of the names file, account
    // n being accounts[n]: voterList holds them sorted, each line once, and
    // accountLine finds them by number.
    void rebuildVoterLines(const std::vector<store::AccountRecord>& accounts);
    // Adds the voter line of account n (a new account) to both.
    void addVoterLine(std::int32_t n, const store::AccountRecord& record);

    // Replaces categoryTexts and rebuilds categoryList from them; sets
    // categoryCountText from the elect file's category count.
    void setCategoryTexts(const store::CategoryTexts& texts);
    // Creates the category name through the categories file, which brings
    // categoryTexts up to date with the file; categoryList and
    // categoryCountText follow, whatever the outcome. Throws what
    // CategoriesFile::appendCategory throws.
    store::AppendedCategory appendCategory(std::string_view name);

    // Following the files: what other workstations changed since the log-in
    // comes in when a list or dialog that shows it opens, and the panel's
    // counts while the program idles. Each keeps what this workstation knows
    // when the file cannot be read now (busy, or an error the next change
    // reports).

    // Categories created elsewhere: categoryTexts, categoryList, the elect
    // file's category count (the browse range) and categoryCountText follow
    // header's categoryCount; the categories file is read only when it
    // differs from the count known here.
    void followCategories(const store::ElectHeader& header);
    // The same from the header read now (as every header read, under a
    // shared lock with the bounded wait).
    void followCategoryList();
    // The voter lines follow the names file, from one read of it: the lines
    // of accounts created since are added, all are rebuilt when a known
    // account's line changed (a name, a mark), nothing changes otherwise;
    // voterFocus stays on chosenVoterLine and voterCountText follows.
    void followVoterLines();
    // The same, only when the names file's count (two bytes, read first)
    // states accounts this workstation does not know.
    void followNewAccounts();
    // The panel's counts from at most the header (tried once, never waited
    // for) and the names count: answers whether a count text changed (the
    // panel then draws again). Categories created elsewhere come in too.
    bool followCounts();

  private:
    void refreshCategoryList();

    // The row of voterList that holds account n's line, -1 for none.
    std::vector<ccIndex> voterRows_;
};

// bldemo DATADIR: fills a new data directory with a demo group: accounts
// with their passwords, categories, and issues in every state (upcoming,
// open, closed, settled with each verdict; private, secret, selection; one
// with more than eight entries) with their votes and pending notes. All of
// it is made through the store's own operations, as the program makes it,
// with the hours counted from now. Prints the accounts and their passwords.
// A missing DATADIR is created; one that holds any data file of a group is
// left untouched.
// Exit status: 0 made, 1 the directory holds data, cannot be made or a file
// failed, 2 a wrong command line.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/clock.h"
#include "platform/command_conventions.h"
#include "store/categories_file.h"
#include "store/data_paths.h"
#include "store/elect_file.h"
#include "store/elect_journal.h"
#include "store/names_file.h"
#include "store/note_file.h"
#include "store/outcome_text.h"
#include "store/password_hash.h"
#include "store/privileges.h"
#include "store/setup_file.h"

namespace {

using namespace store;

// The exit statuses in this text repeat what make and main return, so a change to one needs a
// change to the other.
constexpr platform::CommandLineRules rules{
    .program = "bldemo",
    .usage = "Usage:  bldemo DATADIR",
    .details = "Fills the data directory DATADIR (created when missing) with a demo\n"
               "group: accounts, categories, issues in every state, votes and notes,\n"
               "and prints the accounts and their passwords. Then try it with\n"
               "BALLORUM=DATADIR ballorum. A directory that holds any data file of a\n"
               "group is left untouched.\n"
               "Exit status: 0 made, 1 the directory holds data or cannot be written,\n"
               "2 a wrong command line.\n"
               "See bldemo(1).\n",
};

// One row of the account table. The role is just printed for the reader; what the account may do
// comes from privileges.
struct DemoAccount {
    const char* name;
    const char* password;
    std::uint16_t privileges; // account 0 holds every privilege whatever is stored
    const char* role;
};

constexpr std::uint16_t privMember = 0;
constexpr std::uint16_t privOrganiser = privCreateIssue | privCreateCategory | privReferee;

// The position in this table is the account number that authors, referees, invitations and votes
// below refer to: 0 is Ada, 2 Cleo, 3 Dan, 10 Kim. A row put in the middle would shift the later
// numbers and so change who votes on what.
const DemoAccount accounts[] = {
    {"Ada Admin", "ada", allPrivileges, "program manager: everything"},
    {"Ben Referee", "ben", privReferee | privCreateIssue, "referee, creates issues"},
    {"Cleo Chair", "cleo", privOrganiser | privAccountsManager, "organiser, accounts manager"},
    {"Dan Member", "dan", privMember, "votes"},
    {"Eve Member", "eve", privMember, "votes"},
    {"Finn Member", "finn", privMember, "votes"},
    {"Gia Member", "gia", privMember, "votes"},
    {"Hal Member", "hal", privMember, "votes"},
    {"Ivy Member", "ivy", privMember, "votes"},
    {"Jon Member", "jon", privMember, "votes"},
    {"Kim Member", "kim", privMember, "votes"},
};

// Issues name a category by its position here, 0 for General to 3 for Board elections, so new
// names belong at the end.
const char* const categories[] = {"General", "Budget", "Social events", "Board elections"};

// A voter with several picks in a selection has one row per pick, as account 2 has with {2, 1} and
// {2, 3}.
struct DemoVote {
    std::uint16_t account;
    std::int16_t value; // +1 aye, -1 nay, or an outcome number
};

// How far makeIssue takes an issue after its votes: left as prepared, closed, or closed and then
// settled.
enum class Ending { none, close, settle };

// Designated initializers must follow the order of these fields, so moving a field means
// reordering the table too. The verdict and winningOutcome are used only when ending is settle.
struct DemoIssue {
    std::uint16_t category;
    std::uint16_t author;
    std::uint16_t referee;
    std::uint16_t kind;
    std::uint8_t flags = 0;
    std::uint16_t outcomes = 1;            // selection only
    std::uint16_t votesPerVoter = 0;       // selection only
    // Negative hours lie in the past. A start of 0 or less makes the issue open at first, even
    // when its end has passed as well.
    int startHours, endHours, settleHours; // from now
    const char* text;
    std::vector<std::uint16_t> invited = {};
    std::vector<DemoVote> votes = {};
    Ending ending = Ending::none;
    std::uint16_t verdict = 0;
    std::uint16_t winningOutcome = 1;
};

// The list is built on the first call and shared from then on. Verdicts are written by hand, not
// worked out from the votes, so the two have to be kept in step: the minibus has 2 ayes against 4
// nays and verdictNays, and in the chair election outcome 1 leads with 4 votes against 2 and 2.
// The winter dinner has 14 vote rows, with no account above its two votes.
const std::vector<DemoIssue>& demoIssues() {
    static const std::vector<DemoIssue> issues = {
        {.category = 0,
         .author = 2,
         .referee = 1,
         .kind = kindYesNo,
         .startHours = 48,
         .endHours = 120,
         .settleHours = 144,
         .text = "Should the annual meeting move from autumn to spring?"},
        {.category = 2,
         .author = 2,
         .referee = 1,
         .kind = kindYesNo,
         .flags = flagPrivate,
         .startHours = 24,
         .endHours = 96,
         .settleHours = 120,
         .text = "Summer outing: shall we take the boat trip on the lake?",
         .invited = {3, 4, 5}},
        {.category = 1,
         .author = 1,
         .referee = 2,
         .kind = kindYesNo,
         .startHours = -24,
         .endHours = 72,
         .settleHours = 96,
         .text = "Raise the yearly membership fee from 30 to 40?",
         .votes = {{3, 1}, {4, 1}, {5, 1}, {6, -1}, {7, 1}, {8, -1}}},
        {.category = 3,
         .author = 2,
         .referee = 0,
         .kind = kindYesNo,
         .flags = flagSecret,
         .startHours = -12,
         .endHours = 60,
         .settleHours = 72,
         .text = "Confirm Cleo Chair as treasurer for the next two years?",
         .votes = {{0, 1}, {3, 1}, {4, -1}, {5, 1}}},
        {.category = 2,
         .author = 2,
         .referee = 1,
         .kind = kindSelection,
         .outcomes = 4,
         .votesPerVoter = 2,
         .startHours = -48,
         .endHours = 48,
         .settleHours = 72,
         .text = "Where shall the winter dinner be? 1 The Old Mill, 2 Harbour Grill, 3 the club "
                 "room, 4 Green Garden",
         .votes = {{0, 1},
                   {1, 2},
                   {2, 1},
                   {2, 3},
                   {3, 1},
                   {4, 4},
                   {4, 1},
                   {5, 2},
                   {6, 3},
                   {7, 1},
                   {8, 2},
                   {9, 1},
                   {9, 4},
                   {10, 3}}},
        {.category = 0,
         .author = 0,
         .referee = 2,
         .kind = kindYesNo,
         .flags = flagPrivate,
         .startHours = -12,
         .endHours = 36,
         .settleHours = 48,
         .text = "Renew the lease of the club room for three years?",
         .invited = {3, 4, 5, 6},
         .votes = {{3, 1}, {4, -1}}},
        {.category = 1,
         .author = 1,
         .referee = 1,
         .kind = kindYesNo,
         .startHours = -120,
         .endHours = -24,
         .settleHours = -1,
         .text = "Buy a new projector for the meetings?",
         .votes = {{3, 1}, {4, 1}, {5, 1}, {6, -1}},
         .ending = Ending::close},
        {.category = 0,
         .author = 2,
         .referee = 1,
         .kind = kindYesNo,
         .startHours = -240,
         .endHours = -168,
         .settleHours = -144,
         .text = "Adopt the revised house rules?",
         .votes = {{0, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, -1}},
         .ending = Ending::settle,
         .verdict = verdictAyes},
        {.category = 1,
         .author = 1,
         .referee = 2,
         .kind = kindYesNo,
         .startHours = -200,
         .endHours = -150,
         .settleHours = -140,
         .text = "Sell the old club minibus?",
         .votes = {{3, 1}, {4, -1}, {5, -1}, {6, 1}, {8, -1}, {9, -1}},
         .ending = Ending::settle,
         .verdict = verdictNays},
        {.category = 2,
         .author = 2,
         .referee = 1,
         .kind = kindYesNo,
         .flags = flagPrivate | flagSecret,
         .startHours = -180,
         .endHours = -100,
         .settleHours = -90,
         .text = "Hold the summer party on a weekday this year?",
         .invited = {3, 4, 5, 6, 7},
         .votes = {{3, 1}, {4, -1}},
         .ending = Ending::settle,
         .verdict = verdictCanceled},
        {.category = 3,
         .author = 0,
         .referee = 0,
         .kind = kindSelection,
         .outcomes = 3,
         .votesPerVoter = 1,
         .startHours = -300,
         .endHours = -260,
         .settleHours = -250,
         .text = "Elect the chair for the coming year: 1 Cleo Chair, 2 Ben Referee, 3 Gia Member",
         .votes = {{0, 1}, {1, 2}, {2, 1}, {3, 1}, {4, 3}, {5, 1}, {6, 3}, {7, 2}},
         .ending = Ending::settle,
         .verdict = verdictAyes,
         .winningOutcome = 1},
    };
    return issues;
}

// Writes the demo group through the store's files. The order of calls matters: makeCategories
// opens the elect file that makeIssues goes on to use, and the issues refer to accounts and
// categories by number. Any failure leaves as an exception, which make reports.
class DemoMaker {
  public:
    explicit DemoMaker(const DataPaths& paths) : paths_(paths), now_(std::time(nullptr)) {}

    void makeAccounts() {
        names_.openNamesFile(paths_.namesPath);
        for (const DemoAccount& account : accounts) {
            AccountRecord record;
            record.setName(account.name);
            setPassword(record, account.password);
            // The callback gets the record to be appended and has the last word: false from it
            // means no account, which the check after the call turns into an exception.
            const AppendResult appended = names_.appendAccount(record, [&](AccountRecord& held) {
                // As a log-in opens an account: the claim clears the manager
                // bits in the setup file, so that an account opened later in
                // the demo gets the privileges of a new member.
                if (!claimed(paths_.setupPath, names_.accountCount() > 0)) return false;
                // The table's value is what gets stored; the claim's result decides just whether
                // to go on.
                held.privileges = account.privileges;
                return true;
            });
            // Skipping a failed account would give the later ones wrong numbers, so the run ends
            // here.
            if (!appended.done()) throw std::runtime_error("cannot append an account");
        }
    }

    void makeCategories() {
        // Opening yields a bare status; wrapping it in an ElectChange lets done check it like the
        // other steps. The category count on the next line needs the file open.
        done(ElectChange{elect_.openElectFile(paths_.electsPath).status});
        CategoryTexts texts = cats_.loadCategories(paths_.catsPath, elect_.categoryCount());
        for (const char* name : categories)
            if (cats_.appendCategory(elect_, texts, name).status != Outcome::done)
                throw std::runtime_error(std::string("cannot create the category ") + name);
    }

    // Issues are made one at a time in table order, and the first failure ends the run.
    void makeIssues() {
        for (const DemoIssue& issue : demoIssues())
            makeIssue(issue);
    }

  private:
    std::string hoursFromNow(int hours) const {
        // Widened before multiplying, so the product is computed in time_t: 48 hours add 172800
        // seconds, and -24 take off 86400.
        return platform::FixedClock(now_ + static_cast<std::time_t>(hours) * 3600).dateHour();
    }

    // The handler is empty on purpose: an exception from the note file and an outcome other than
    // done both reach the throw at the end, and give the same message.
    void note(std::string_view dueHour, std::uint16_t account, char code) {
        try {
            if (appendNote(paths_.notePath, dueHour, account, code) == Outcome::done) return;
        } catch (const NoteFileError&) {
        }
        throw std::runtime_error("cannot append a note");
    }

    // As the issue form fills it, with the state a visit at its start hour
    // would have written.
    IssueRecord prepare(const DemoIssue& demo) const {
        // The braces zero the fields that are not set below.
        IssueRecord issue{};
        issue.category = demo.category;
        issue.author = demo.author;
        issue.referee = demo.referee;
        issue.kind = demo.kind;
        issue.flags = demo.flags;
        // Kinds other than selection get 1 outcome and 0 votes per voter, whatever the table says.
        // The winter dinner keeps its 4 and 2.
        issue.outcomeCount = demo.kind == kindSelection ? demo.outcomes : 1;
        issue.votesPerVoter = demo.kind == kindSelection ? demo.votesPerVoter : 0;
        // A starting value for open issues too; the table's winner is handed to settleIssue later.
        issue.winningOutcome = 1;
        setDateHour(issue.startHour, hoursFromNow(demo.startHours));
        setDateHour(issue.endHour, hoursFromNow(demo.endHours));
        setDateHour(issue.settleHour, hoursFromNow(demo.settleHours));
        setIssueText(issue, demo.text);
        // An issue that began 240 hours ago starts out open as well, and makeIssue closes it after
        // its votes are in. One that starts in 48 hours is not open yet.
        setIssueState(issue, demo.startHours <= 0 ? stateOpen : stateNotOpen);
        return issue;
    }

    // The claim a log-in makes for a new account, written.
    static bool claimed(const std::string& setupPath, bool accountsExist) {
        try {
            // A write error becomes false like any other refusal, so the append callback can
            // answer with it and no SetupWriteError passes through appendAccount.
            return claimNewAccountPrivileges(setupPath, accountsExist).status == Outcome::done;
        } catch (const SetupWriteError&) {
            return false;
        }
    }

    // The header lock busy through its wait, or a full file, ends the demo
    // with its message.
    static ElectChange done(const ElectChange& change) {
        // An empty text stands for success, so any outcome that has a message ends the run with
        // it. The change is handed back so that a caller can go on to read its issueNumber.
        const std::string_view text = outcomeText(change.status);
        if (!text.empty()) throw std::runtime_error(std::string(text));
        return change;
    }

    void makeIssue(const DemoIssue& demo) {
        // The number given to the new issue ties the entries, closing and settling below to it.
        const std::uint16_t n = done(elect_.linkNewIssue(prepare(demo))).issueNumber;
        // Written for closed and settled issues too, where the due hour already lies in the past.
        note(hoursFromNow(demo.settleHours), demo.referee, noteReferee);
        // An invitation is a voter entry with value 0 and no countVote callback, unlike the votes
        // below. The boat trip gets three of them, each with a note due at its start hour.
        for (const std::uint16_t account : demo.invited) {
            done(elect_.addVoterEntry(n, 0, account));
            note(hoursFromNow(demo.startHours), account, noteInvited);
        }
        // The tally is updated in the callback of the call that adds the entry, so an entry and
        // its count go together. The votes go in while the issue is still in the state prepare
        // gave it.
        for (const DemoVote& vote : demo.votes)
            done(elect_.addVoterEntry(n, vote.value, vote.account,
                                      [&](IssueRecord& fresh) { countVote(fresh, vote.value); }));
        if (demo.ending == Ending::none) return;
        // Settled issues pass through the closed state first.
        done(elect_.updateIssue(n, [](IssueRecord& fresh) { setIssueState(fresh, stateClosed); }));
        if (demo.ending == Ending::settle) {
            // The lock needs a name: a temporary would be gone before settleIssue runs, while this
            // one is held to the end of the block.
            RecordLock visit = elect_.tryVisitLock(n);
            if (!visit.held()) throw std::runtime_error("an issue is in use");
            done(elect_.settleIssue(n, demo.verdict, demo.winningOutcome));
        }
    }

    // A reference, so the paths must outlive the maker, as the local variable in make does.
    const DataPaths& paths_;
    // Read once, so that the hours of all issues count from the same moment even when the run
    // crosses into a new hour.
    std::time_t now_;
    NamesFile names_;
    ElectFile elect_;
    CategoriesFile cats_;
};

void printAccounts() {
    std::printf("Demo accounts: type the name (or its beginning) at the log-in, then\n"
                "the password.\n\n");
    std::printf("  #  %-14s %-9s %s\n", "Name", "Password", "May");
    // Counting from 0 prints the account numbers that the store uses.
    std::size_t number = 0;
    for (const DemoAccount& account : accounts)
        std::printf("%3zu  %-14s %-9s %s\n", number++, account.name, account.password,
                    account.role);
}

// The directory to fill: made when missing; an empty text when it is
// ready, else why not.
std::string makeDirectory(const std::string& dataDir) {
    namespace fs = std::filesystem;
    std::error_code error;
    // This follows links, so a link to a directory is accepted as one.
    if (fs::is_directory(dataDir, error)) return {};
    // The link itself is looked at here, so a broken link is refused instead of being taken for a
    // missing directory. A plain file ends here as well.
    if (fs::exists(fs::symlink_status(dataDir, error))) return "not a directory";
    // Missing parent directories are made too. The call sets error anew, so nothing left from the
    // lookups above counts.
    fs::create_directories(dataDir, error);
    if (error) return "cannot make the directory: " + error.message();
    return {};
}

// Demo data goes only where there is none: a directory of a real group is
// never touched. The name of the first data file found (a link counts, even
// a broken one), or an empty text; a file that cannot be looked at counts
// as found.
std::string dataFileIn(const DataPaths& paths) {
    // The journal has no member in the paths; its name is derived from that of the elect file.
    const std::string journalPath = journalPathFor(paths.electsPath);
    for (const std::string* path : {&paths.setupPath, &paths.namesPath, &paths.electsPath,
                                    &journalPath, &paths.catsPath, &paths.notePath}) {
        std::error_code error;
        const std::filesystem::file_status status = std::filesystem::symlink_status(*path, error);
        // A missing file gives not_found, while a failed lookup, such as one without permission,
        // gives another type and so counts as found. That is why error itself is not read.
        if (status.type() != std::filesystem::file_type::not_found)
            return std::filesystem::path(*path).filename().string();
    }
    return {};
}

// The order guards existing data: the directory is made or accepted, then searched for data files,
// and only after that does DemoMaker open and write anything.
int make(const std::string& dataDir) {
    if (const std::string fault = makeDirectory(dataDir); !fault.empty()) {
        std::fprintf(stderr, "bldemo: %s: %s\n", dataDir.c_str(), fault.c_str());
        return 1;
    }
    const DataPaths paths = DataPaths::fromDataDir(dataDir);
    if (const std::string found = dataFileIn(paths); !found.empty()) {
        std::fprintf(stderr,
                     "bldemo: %s already holds data files (%s): give a new directory or one "
                     "without them\n",
                     dataDir.c_str(), found.c_str());
        return 1;
    }
    // Files written before a failure stay where they are, so another run on the same directory is
    // refused by dataFileIn until they are removed.
    try {
        DemoMaker maker(paths);
        maker.makeAccounts();
        maker.makeCategories();
        maker.makeIssues();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bldemo: %s: %s\n", dataDir.c_str(), e.what());
        return 1;
    }
    // Reached only when everything was made, so no password is shown for a group that is
    // incomplete.
    printAccounts();
    // The passwords are the demo's only record of them: output that could
    // not be written (a full disk, a closed pipe) is a failure.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fprintf(stderr, "bldemo: cannot write the accounts: %s\n", std::strerror(errno));
        // The group's files stay in place even though the status is 1.
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Skips the program name; the test on argc keeps the range empty, not reversed, when there are
    // no arguments at all.
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (const std::optional<int> answered =
            platform::answerCommandLine(args, rules, std::cout, std::cerr))
        return *answered;
    // An empty argument, as from an unset shell variable in quotes, is refused like a missing one.
    if (args.size() != 1 || args[0].empty()) {
        // A string_view need not end in a null character, so its length is passed along as the
        // precision.
        std::fprintf(stderr, "%.*s\n", static_cast<int>(rules.usage.size()), rules.usage.data());
        return platform::usageErrorExitStatus;
    }
    return make(std::string(args[0]));
}

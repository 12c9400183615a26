// blreport DATADIR: the results of a data directory for use elsewhere
// (minutes, a spreadsheet): every issue as CSV, or as JSON with --json;
// with --tally N the per-voter lines of issue N as the "Tally" window shows
// them; with --history [N] the history of every change, or issue N's. It
// keeps private what the window keeps private: by default it
// reports what an account without entries may see; with --as NAME, after
// that account's password is given on the terminal, what that account may
// see. It only reads: the issues file is copied whole under a shared lock
// of its header, held for that read alone, the history read as it stands;
// nothing is written or created.
// Exit status: 0 done; 1 something could not be read (said on standard
// error; what could be read is printed) or the account was refused; 2 a
// wrong command line.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/command_conventions.h"
#include "store/history_check.h"
#include "store/history_file.h"
#include "store/name_match.h"
#include "store/names_file.h"
#include "store/password_hash.h"
#include "tools/blreport/csv_output.h"
#include "tools/blreport/history_output.h"
#include "tools/blreport/issue_rows.h"
#include "tools/blreport/json_output.h"
#include "tools/blreport/report_data.h"
#include "tools/blreport/tally_output.h"
#include "tools/blreport/terminal_password.h"
#include "tools/blreport/viewer.h"

namespace {

constexpr platform::OwnOption ownOptions[] = {
    {"--json"}, {"--tally", true}, {"--history"}, {"--as", true}};
constexpr platform::CommandLineRules rules{
    .program = "blreport",
    .usage = "Usage:  blreport [--json] [--tally N | --history [N]] [--as NAME] DATADIR",
    .details = "Prints every issue of the data directory DATADIR: number, category,\n"
               "author, referee, kind, access, hours, state, verdict or winning outcome,\n"
               "and the counts, as CSV, or as JSON with --json. With --tally N, the\n"
               "per-voter lines of issue N as the Tally window shows them. With\n"
               "--history, every change the history records (or issue N's), as CSV or\n"
               "as JSON with --json: sequence, time, account, event, issue, voter,\n"
               "value and the fields changed, old and new. A private\n"
               "issue gives its number, category, kind and counts only, and a secret\n"
               "issue's tally its counts only, unless --as NAME names an account (its\n"
               "password is asked on the terminal) that may see them. Only reads.\n"
               "Exit status: 0 done, 1 something could not be read or the account was\n"
               "refused, 2 a wrong command line.\n"
               "See blreport(1).\n",
    .own = ownOptions,
};

enum class Output { csv, json, tally, history };

struct Request {
    Output output = Output::csv;
    bool json = false;
    std::uint16_t issue = 0;                   // --tally's
    std::optional<std::uint16_t> historyIssue; // --history's
    std::optional<std::string> as;             // the account the report is for
    std::string dataDir;
};

std::optional<std::uint16_t> issueNumberOf(std::string_view text) {
    std::uint16_t n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size() || n == 0) return std::nullopt;
    return n;
}

constexpr const char* jsonAlone = "blreport: --json and --tally go alone";

// The request, or the line that says what is wrong with the command line.
std::optional<Request> parse(const std::vector<std::string_view>& args, std::string& wrong) {
    Request request;
    std::vector<std::string_view> operands;
    bool chosen = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--json") {
            if (request.json || request.output == Output::tally) {
                wrong = jsonAlone;
                return std::nullopt;
            }
            request.json = true;
        } else if (arg == "--tally" || arg == "--history") {
            if (arg == "--tally" && request.json) {
                wrong = jsonAlone;
                return std::nullopt;
            }
            if (chosen) {
                wrong = "blreport: --tally or --history, once";
                return std::nullopt;
            }
            chosen = true;
            if (arg == "--tally") {
                request.output = Output::tally;
                const std::optional<std::uint16_t> n =
                    i + 1 < args.size() ? issueNumberOf(args[++i]) : std::nullopt;
                if (!n) {
                    wrong = "blreport: --tally needs an issue number, 1 to 65535";
                    return std::nullopt;
                }
                request.issue = *n;
            } else {
                request.output = Output::history;
                // A number after --history is its issue, unless it is the
                // last word: then it is the data directory.
                if (i + 2 < args.size() && issueNumberOf(args[i + 1]))
                    request.historyIssue = issueNumberOf(args[++i]);
            }
        } else if (arg == "--as") {
            if (request.as || i + 1 >= args.size() || args[i + 1].empty()) {
                wrong = "blreport: --as needs one account name";
                return std::nullopt;
            }
            request.as = std::string(args[++i]);
        } else {
            operands.push_back(arg);
        }
    }
    std::erase(operands, "--");
    if (operands.size() != 1 || operands[0].empty()) {
        wrong = std::string(rules.usage);
        return std::nullopt;
    }
    request.dataDir = operands[0];
    if (request.json && request.output == Output::csv) request.output = Output::json;
    return request;
}

// The account --as names, once its password is given as the log-in takes
// it: the first account whose name begins with the name given. None, said
// on standard error, when there is no such account or the password fails.
std::optional<report::Viewer> logIn(const store::DataPaths& paths, const std::string& name) {
    std::vector<store::AccountRecord> accounts;
    try {
        accounts = store::readNamesSnapshot(paths.namesPath).accounts;
    } catch (const store::StoreError& e) {
        std::fprintf(stderr, "blreport: the account names: %s\n", e.what());
        return std::nullopt;
    }
    const std::optional<std::int32_t> n = store::findLoginAccount(accounts, name);
    if (!n) {
        std::fprintf(stderr, "blreport: no account is named %s\n", name.c_str());
        return std::nullopt;
    }
    std::optional<std::string> typed = report::askPassword("Password: ");
    if (!typed) {
        std::fprintf(stderr, "blreport: --as asks the password on a terminal, and none answered\n");
        return std::nullopt;
    }
    bool matches = false;
    try {
        matches = store::passwordMatches(accounts[static_cast<std::size_t>(*n)], *typed);
    } catch (const store::PasswordHashError& e) {
        std::fprintf(stderr, "blreport: %s\n", e.what());
    }
    report::clearSecret(*typed);
    if (!matches) {
        std::fprintf(stderr, "blreport: the password is not the account's\n");
        return std::nullopt;
    }
    return report::Viewer{static_cast<std::uint16_t>(*n)};
}

// The history report; its status.
int writeHistory(const Request& request, const store::DataPaths& paths,
                 const report::ReportData& data, const report::Viewer& viewer) {
    store::HistoryRead history;
    try {
        history = store::readHistoryFile(store::historyPathBeside(paths.electsPath));
    } catch (const store::StoreError& e) {
        std::fprintf(stderr, "blreport: %s\n", e.what());
        return 1;
    }
    int status = 0;
    if (history.brokenAt) {
        std::fprintf(stderr,
                     "blreport: bl_history.dat: the chain breaks at byte %llu; the records "
                     "from there on are not printed (blcheck tells more)\n",
                     static_cast<unsigned long long>(*history.brokenAt));
        status = 1;
    }
    const std::vector<report::HistoryRow> rows =
        report::historyRows(history.entries, data, viewer, request.historyIssue);
    if (request.historyIssue && rows.empty()) {
        const std::vector<std::uint16_t> issues = data.issues();
        if (std::find(issues.begin(), issues.end(), *request.historyIssue) == issues.end()) {
            std::fprintf(stderr, "blreport: %s holds no issue %u\n", request.dataDir.c_str(),
                         static_cast<unsigned>(*request.historyIssue));
            return 1;
        }
    }
    if (request.json)
        report::writeHistoryJson(std::cout, rows);
    else
        report::writeHistoryCsv(std::cout, rows);
    return status;
}

int runReport(const Request& request) {
    const store::DataPaths paths = store::DataPaths::fromDataDir(request.dataDir);
    report::Viewer viewer;
    if (request.as) {
        const std::optional<report::Viewer> account = logIn(paths, *request.as);
        if (!account) return 1;
        viewer = *account;
    }
    const report::ReportData data = report::readReportData(paths);
    for (const std::string& problem : data.problems)
        std::fprintf(stderr, "blreport: %s\n", problem.c_str());
    if (!data.electRead) return 1;

    const std::string now = platform::Clock::system().dateHour();
    int status = data.problems.empty() ? 0 : 1;
    switch (request.output) {
    case Output::csv:
        report::writeCsv(std::cout, report::issueRows(data, now, viewer));
        break;
    case Output::json:
        report::writeJson(std::cout, report::issueRows(data, now, viewer), now);
        break;
    case Output::tally:
        if (!report::writeTally(std::cout, data, request.issue, now, viewer)) {
            std::fprintf(stderr, "blreport: %s holds no issue %u\n", request.dataDir.c_str(),
                         static_cast<unsigned>(request.issue));
            status = 1;
        }
        break;
    case Output::history:
        status = std::max(status, writeHistory(request, paths, data, viewer));
        break;
    }
    std::cout.flush();
    return std::cout ? status : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (const std::optional<int> answered =
            platform::answerCommandLine(args, rules, std::cout, std::cerr))
        return *answered;
    std::string wrong;
    const std::optional<Request> request = parse(args, wrong);
    if (!request) {
        std::fprintf(stderr, "%s\n", wrong.c_str());
        return platform::usageErrorExitStatus;
    }
    return runReport(*request);
}

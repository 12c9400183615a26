// blreport DATADIR: the results of a data directory for use elsewhere
// (minutes, a spreadsheet): every issue as CSV, or as JSON with --json;
// with --tally N the per-voter lines of issue N as the "Tally" window shows
// them (a secret issue's counts only). It only reads: the issues file is
// copied whole under a shared lock of its header, held for that read
// alone; nothing is written or created.
// Exit status: 0 done; 1 something could not be read (said on standard
// error; what could be read is printed); 2 a wrong command line.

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
#include "tools/blreport/csv_output.h"
#include "tools/blreport/issue_rows.h"
#include "tools/blreport/json_output.h"
#include "tools/blreport/report_data.h"
#include "tools/blreport/tally_output.h"

namespace {

constexpr platform::OwnOption ownOptions[] = {{"--json"}, {"--tally", true}};
constexpr platform::CommandLineRules rules{
    .program = "blreport",
    .usage = "Usage:  blreport [--json | --tally N] DATADIR",
    .details = "Prints every issue of the data directory DATADIR: number, category,\n"
               "author, referee, kind, access, hours, state, verdict or winning outcome,\n"
               "and the counts, as CSV, or as JSON with --json. With --tally N, the\n"
               "per-voter lines of issue N as the Tally window shows them (of a secret\n"
               "issue only its counts). Only reads.\n"
               "Exit status: 0 done, 1 something could not be read, 2 a wrong command line.\n"
               "See blreport(1).\n",
    .own = ownOptions,
};

enum class Output { csv, json, tally };

struct Request {
    Output output = Output::csv;
    std::uint16_t issue = 0;
    std::string dataDir;
};

std::optional<std::uint16_t> issueNumberOf(std::string_view text) {
    std::uint16_t n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size() || n == 0) return std::nullopt;
    return n;
}

// The request, or the line that says what is wrong with the command line.
std::optional<Request> parse(const std::vector<std::string_view>& args, std::string& wrong) {
    Request request;
    std::vector<std::string_view> operands;
    bool chosen = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--json" || arg == "--tally") {
            if (chosen) {
                wrong = "blreport: --json and --tally go alone";
                return std::nullopt;
            }
            chosen = true;
            request.output = arg == "--json" ? Output::json : Output::tally;
            if (arg == "--tally") {
                const std::optional<std::uint16_t> n =
                    i + 1 < args.size() ? issueNumberOf(args[++i]) : std::nullopt;
                if (!n) {
                    wrong = "blreport: --tally needs an issue number, 1 to 65535";
                    return std::nullopt;
                }
                request.issue = *n;
            }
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
    return request;
}

int runReport(const Request& request) {
    const report::ReportData data =
        report::readReportData(store::DataPaths::fromDataDir(request.dataDir));
    for (const std::string& problem : data.problems)
        std::fprintf(stderr, "blreport: %s\n", problem.c_str());
    if (!data.electRead) return 1;

    const std::string now = platform::Clock::system().dateHour();
    int status = data.problems.empty() ? 0 : 1;
    switch (request.output) {
    case Output::csv:
        report::writeCsv(std::cout, report::issueRows(data, now));
        break;
    case Output::json:
        report::writeJson(std::cout, report::issueRows(data, now), now);
        break;
    case Output::tally:
        if (!report::writeTally(std::cout, data, request.issue, now)) {
            std::fprintf(stderr, "blreport: %s holds no issue %u\n", request.dataDir.c_str(),
                         static_cast<unsigned>(request.issue));
            status = 1;
        }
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

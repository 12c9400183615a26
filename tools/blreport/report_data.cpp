/*
 * Loads the data files into one ReportData and answers lookups on it. readReportData reads the
 * issues and categories first, checks that copy and adds the account names last; a read that
 * throws becomes a line in problems. The lookups use only what was loaded, and an account or
 * category number past its end gets a numbered name instead.
 */
#include "tools/blreport/report_data.h"

#include <exception>

#include "store/categories_file.h"
#include "store/names_file.h"
#include "store/voter_line.h"
#include "tv/cp437.h"

namespace report {

namespace {

// The index in names.accounts is the account number; the name is taken back out of the voter line
// formatted for it.
std::vector<std::string> accountNames(const store::NamesSnapshot& names) {
    std::vector<std::string> out;
    out.reserve(names.accounts.size());
    for (std::size_t n = 0; n < names.accounts.size(); ++n) {
        const auto number = static_cast<std::int32_t>(n);
        out.push_back(
            store::accountName(store::formatVoterLine(number, names.accounts[n]), number));
    }
    return out;
}

void readNames(const std::string& path, ReportData& data) {
    try {
        const store::NamesSnapshot names = store::readNamesSnapshot(path);
        if (!names.whole())
            data.problems.push_back("bl_names.dat: the count says " + std::to_string(names.count) +
                                    " accounts, " + std::to_string(names.accounts.size()) +
                                    " are present");
        // Reached only when the read did not throw; otherwise names stays empty and cp437NameOf
        // answers by number. A short file still gives the names it has.
        data.names = accountNames(names);
    } catch (const std::exception& e) {
        data.problems.push_back(std::string("the account names: ") + e.what());
    }
}

} // namespace

std::string utf8Of(std::string_view cp437) {
    std::string out;
    // Pieces between line feeds are converted, the line feeds added back as they are. For "A\nB"
    // the pieces start at 0 and 2; then from is 4, past the size of 3, and the loop ends.
    for (std::size_t from = 0; from <= cp437.size();) {
        const std::size_t lf = std::min(cp437.find('\n', from), cp437.size());
        out += cp437ToUtf8(cp437.substr(from, lf - from));
        if (lf < cp437.size()) out += '\n';
        from = lf + 1;
    }
    return out;
}

std::vector<std::uint16_t> ReportData::issues() const {
    std::vector<std::uint16_t> all = check.activeIssues;
    all.insert(all.end(), check.settledIssues.begin(), check.settledIssues.end());
    return all;
}

std::string ReportData::cp437NameOf(std::uint16_t account) const {
    if (account < names.size()) return names[account];
    return store::accountName({}, account); // named by number, as the program names it
}

std::string ReportData::categoryOf(std::uint16_t category) const {
    if (category < snapshot.categories.size()) {
        const auto& name = snapshot.categories[category].name;
        std::string_view text(name.data(), name.size());
        // The view spans the whole field, so trailing blanks and NULs are cut here; those inside a
        // name stay.
        while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
            text.remove_suffix(1);
        return utf8Of(text);
    }
    return store::unknownCategoryName(category);
}

ReportData readReportData(const store::DataPaths& paths) {
    ReportData data;
    try {
        data.snapshot = store::readDataFiles(paths.electsPath, paths.catsPath);
        data.electRead = true;
    } catch (const std::exception& e) {
        data.problems.push_back(e.what());
        // electRead is still false, and the names file is not tried.
        return data;
    }
    data.check = store::checkDataFiles(data.snapshot);
    for (const std::string& fault : data.check.faults)
        data.problems.push_back(fault);
    readNames(paths.namesPath, data);
    return data;
}

} // namespace report

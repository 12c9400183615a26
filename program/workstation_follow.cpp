// Following the files: the lists and counts of a workstation brought up to
// date with what other workstations wrote since the log-in. Every read here
// is a plain positioned read, taken as the log-in's reads are; none writes.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "program/workstation.h"
#include "store/store_error.h"
#include "store/voter_line.h"

namespace {

// New accounts beyond this many go in by a rebuild of the whole list: each
// line added alone moves the rows after it.
constexpr std::size_t maxAddedLines = 64;

} // namespace

void Workstation::followCategories(const store::ElectHeader& header) {
    const std::uint16_t known = elect.categoryCount();
    elect.setCategoryCount(header.categoryCount);
    if (elect.categoryCount() == known) return;
    setCategoryTexts(categories.loadCategories(paths.catsPath, elect.categoryCount(), fileOptions));
}

void Workstation::followCategoryList() {
    if (!elect.isOpen()) return;
    try {
        if (const std::optional<store::ElectHeader> header = elect.readElectHeader())
            followCategories(*header);
    } catch (const store::StoreError&) {
        // Unreadable now: the list stays as it was; the walk that follows
        // meets the error and tells it.
    }
}

void Workstation::followVoterLines() {
    if (!names.isOpen()) return;
    std::vector<store::AccountRecord> accounts;
    try {
        accounts = names.readAllAccounts();
    } catch (const store::StoreError&) {
        return; // the lines of the last read stay
    }
    const std::size_t known = voterRows_.size();
    bool rebuild = accounts.size() < known || accounts.size() - known > maxAddedLines;
    for (std::size_t n = 0; n < known && n < accounts.size() && !rebuild; ++n) {
        const auto account = static_cast<std::int32_t>(n);
        rebuild = store::formatVoterLine(account, accounts[n]) != accountLine(account);
    }
    if (rebuild) {
        rebuildVoterLines(accounts);
        ccIndex row = 0;
        if (!chosenVoterLine.empty() && voterList.search(chosenVoterLine, row))
            voterFocus = static_cast<std::uint16_t>(row);
    } else {
        for (std::size_t n = known; n < accounts.size(); ++n)
            addVoterLine(static_cast<std::int32_t>(n), accounts[n]);
        // Accounts without a name are known too, though they have no line.
        voterRows_.resize(accounts.size(), -1);
    }
    voterCountText = std::to_string(accounts.size());
}

void Workstation::followNewAccounts() {
    if (!names.isOpen()) return;
    try {
        if (names.readStatedCount() <= static_cast<std::int32_t>(voterRows_.size())) return;
    } catch (const store::StoreError&) {
        return;
    }
    followVoterLines();
}

bool Workstation::followCounts() {
    const std::string voters = voterCountText, categoryCount = categoryCountText,
                      issueCount = issueCountText;
    try {
        if (names.isOpen())
            voterCountText = std::to_string(std::max<int>(0, names.readStatedCount()));
        if (const std::optional<store::ElectHeader> header =
                elect.isOpen() ? elect.peekElectHeader() : std::nullopt) {
            issueCountText = std::to_string(header->activeCount);
            followCategories(*header);
        }
    } catch (const store::StoreError&) {
        // Unreadable this second: the panel shows what it showed.
    }
    return voterCountText != voters || categoryCountText != categoryCount ||
           issueCountText != issueCount;
}

#include "program/workstation.h"

#include <algorithm>
#include <utility>

#include "store/voter_line.h"

Workstation::Workstation(store::DataPaths dataPaths, const platform::Clock& wallClock,
                         store::FileOptions options)
    : paths(std::move(dataPaths)), clock(wallClock), fileOptions(options) {}

const std::string& Workstation::accountLine(std::int32_t n) const {
    static const std::string none;
    if (n < 0 || static_cast<std::size_t>(n) >= voterRows_.size()) return none;
    const ccIndex row = voterRows_[static_cast<std::size_t>(n)];
    return row < 0 ? none : voterList.at(row);
}

std::string Workstation::accountName(std::int32_t n) const {
    return store::accountName(accountLine(n), n);
}

void Workstation::rebuildVoterLines(const std::vector<store::AccountRecord>& accounts) {
    struct Line {
        std::string text;
        std::int32_t account;
    };
    std::vector<Line> lines;
    lines.reserve(accounts.size());
    for (std::size_t n = 0; n < accounts.size(); ++n) {
        const auto account = static_cast<std::int32_t>(n);
        std::string text = store::formatVoterLine(account, accounts[n]);
        if (!text.empty()) lines.push_back(Line{std::move(text), account});
    }
    // Sorted in the list's own order first, the lines go in at its end: no
    // line is searched for or shifted, so a full file is walked quickly.
    std::sort(lines.begin(), lines.end(), [this](const Line& a, const Line& b) {
        return voterList.compare(a.text, b.text) < 0;
    });
    voterList.freeAll();
    voterRows_.assign(accounts.size(), -1);
    for (Line& line : lines) {
        // Two equal lines cannot be: each ends in its own account number.
        voterRows_[static_cast<std::size_t>(line.account)] = voterList.getCount();
        voterList.atInsert(voterList.getCount(), std::move(line.text));
    }
}

void Workstation::addVoterLine(std::int32_t n, const store::AccountRecord& record) {
    std::string text = store::formatVoterLine(n, record);
    if (text.empty() || n < 0) return;
    const auto slot = static_cast<std::size_t>(n);
    if (slot >= voterRows_.size()) voterRows_.resize(slot + 1, -1);
    ccIndex row = 0;
    if (voterList.search(text, row)) {
        voterRows_[slot] = row;
        return;
    }
    voterList.atInsert(row, std::move(text));
    // The lines after it moved down one row.
    for (ccIndex& held : voterRows_)
        if (held >= row) ++held;
    voterRows_[slot] = row;
}

void Workstation::setCategoryTexts(const store::CategoryTexts& texts) {
    categoryTexts = texts;
    refreshCategoryList();
}

store::AppendedCategory Workstation::appendCategory(std::string_view name) {
    // The categories file may have brought the texts up to date before it
    // failed: the list follows them on every way out.
    try {
        const store::AppendedCategory added = categories.appendCategory(elect, categoryTexts, name);
        refreshCategoryList();
        return added;
    } catch (...) {
        refreshCategoryList();
        throw;
    }
}

void Workstation::refreshCategoryList() {
    categoryList.freeAll();
    for (const auto& text : categoryTexts)
        if (text) categoryList.insert(*text);
    categoryCountText = std::to_string(elect.categoryCount());
}

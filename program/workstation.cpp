#include "program/workstation.h"

#include <algorithm>
#include <utility>

#include "store/voter_line.h"

Workstation::Workstation(store::DataPaths dataPaths, const platform::Clock& wallClock,
                         store::FileOptions options)
    : paths(std::move(dataPaths)), clock(wallClock), fileOptions(options) {}

std::string_view Workstation::accountLine(std::int32_t n) const {
    if (n < 0 || static_cast<std::size_t>(n) >= voterRows_.size()) return {};
    const ccIndex row = voterRows_[static_cast<std::size_t>(n)];
    return row < 0 ? std::string_view() : voterList.at(row);
}

std::string Workstation::accountName(std::int32_t n) const {
    return store::accountName(accountLine(n), n);
}

void Workstation::rebuildVoterLines(const std::vector<store::AccountRecord>& accounts) {
    // Every line is written once, in account order, into the text that
    // becomes the list's buffer; sorting orders only the places of the
    // lines in it.
    std::string texts;
    texts.reserve(accounts.size() * store::voterLineMaxSize);
    std::vector<store::VoterLineRef> lines;
    lines.reserve(accounts.size());
    for (std::size_t n = 0; n < accounts.size(); ++n) {
        const auto account = static_cast<std::int32_t>(n);
        char line[store::voterLineMaxSize];
        const std::size_t length = store::writeVoterLine(line, account, accounts[n]);
        if (length == 0) continue;
        const std::size_t begin = texts.size();
        texts.append(line, length); // within the room reserved: the views stay
        lines.push_back({std::string_view(texts).substr(begin, length), account});
    }
    store::sortVoterLines(lines);

    std::vector<TCollection::TextPlace> places;
    places.reserve(lines.size());
    voterRows_.assign(accounts.size(), -1);
    for (const store::VoterLineRef& line : lines) {
        // Two equal lines cannot be: each ends in its own account number.
        voterRows_[static_cast<std::size_t>(line.account)] = static_cast<ccIndex>(places.size());
        places.push_back({static_cast<std::uint32_t>(line.text.data() - texts.data()),
                          static_cast<std::uint32_t>(line.text.size())});
    }
    texts.shrink_to_fit();
    voterList.assign(std::move(texts), std::move(places));
}

void Workstation::addVoterLine(std::int32_t n, const store::AccountRecord& record) {
    const std::string text = store::formatVoterLine(n, record);
    if (text.empty() || n < 0) return;
    const auto slot = static_cast<std::size_t>(n);
    if (slot >= voterRows_.size()) voterRows_.resize(slot + 1, -1);
    ccIndex row = 0;
    if (voterList.search(text, row)) {
        voterRows_[slot] = row;
        return;
    }
    voterList.atInsert(row, text);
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

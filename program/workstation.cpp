#include "program/workstation.h"

#include <utility>

#include "store/voter_line.h"

Workstation::Workstation(store::DataPaths dataPaths, const platform::Clock& wallClock,
                         store::FileOptions options)
    : paths(std::move(dataPaths)), clock(wallClock), fileOptions(options) {}

const std::string& Workstation::accountLine(std::int32_t n) const {
    static const std::string none;
    if (n < 0 || static_cast<std::size_t>(n) >= accountLines.size()) return none;
    return accountLines[static_cast<std::size_t>(n)];
}

std::string Workstation::accountName(std::int32_t n) const {
    return store::accountName(accountLine(n), n);
}

void Workstation::refreshCategoryList() {
    categoryList.freeAll();
    for (const auto& text : categoryTexts)
        if (text) categoryList.insert(*text);
    categoryCountText = std::to_string(elect.categoryCount());
}

#include "store/name_match.h"

namespace store {

namespace {

char foldLetter(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

bool nameBeginsWith(std::string_view stored, std::string_view typed) {
    if (stored.size() < typed.size()) return false;
    for (std::size_t i = 0; i < typed.size(); ++i)
        if (foldLetter(stored[i]) != foldLetter(typed[i])) return false;
    return true;
}

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && nameBeginsWith(a, b);
}

std::optional<std::int32_t> findLoginAccount(const std::vector<AccountRecord>& accounts,
                                             std::string_view typedName) {
    for (std::size_t n = 0; n < accounts.size(); ++n)
        if (nameBeginsWith(accounts[n].nameText(), typedName)) return static_cast<std::int32_t>(n);
    return std::nullopt;
}

} // namespace store

#include "store/voter_line.h"

#include <array>
#include <charconv>

#include "store/names_file.h"
#include "store/privileges.h"

namespace store {

std::string formatVoterLine(std::int32_t n, const AccountRecord& record) {
    std::string line = record.nameText();
    if (line.empty()) return line;

    static constexpr std::array<std::uint16_t, 5> markedBits{
        privProgramManager, privAccountsManager, privReferee, privCreateCategory, privCreateIssue};
    const std::uint16_t word = record.privileges;
    line.reserve(voterLineNumberPosition + 6);
    line.resize(accountNameSize, ' ');
    line += ' ';
    for (std::uint16_t bit : markedBits)
        line += (word & bit) ? 'X' : ' ';
    line += std::to_string(n);
    return line;
}

std::optional<std::int32_t> accountNumberOf(std::string_view line) {
    if (line.size() <= voterLineNumberPosition) return std::nullopt;
    const std::string_view digits = line.substr(voterLineNumberPosition);
    std::int32_t n = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    if (n < 0 || n >= maxAccounts) return std::nullopt;
    return n;
}

std::string accountName(std::string_view voterLine, std::int32_t n) {
    std::string_view name = voterLine.substr(0, accountNameSize);
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    if (name.empty()) return "account #" + std::to_string(n);
    return std::string(name);
}

} // namespace store

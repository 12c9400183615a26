#include "store/voter_line.h"

#include <array>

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

} // namespace store

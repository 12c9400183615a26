/*
 * Reads blalarm's arguments into Options: an optional leading word of flag letters, then the
 * account number. An empty result from either parser means the arguments are unusable.
 */
#include "notifier/command_line.h"

namespace notifier {

namespace {

bool holdsLetter(std::string_view word, char lower) {
    // Shifts a lowercase letter to its capital, 'w' to 'W'; lower must be from a to z.
    const char upper = static_cast<char>(lower - 'a' + 'A');
    return word.find(lower) != std::string_view::npos || word.find(upper) != std::string_view::npos;
}

} // namespace

std::optional<std::uint16_t> accountNumberOf(std::string_view text) {
    std::uint32_t value = 0;
    for (const char c : text) {
        // Stops at the first other character and keeps the digits so far: "12x" gives 12.
        if (c < '0' || c > '9') break;
        value = value * 10u + static_cast<std::uint32_t>(c - '0');
        // A number past 65535 would wrap onto another account (65536 onto
        // the manager's, with its compaction), so it is refused.
        if (value > 0xFFFFu) return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

std::optional<Options> parseCommandLine(std::span<const std::string_view> args) {
    Options options;
    std::size_t accountIndex = 0;
    if (!args.empty() && args[0].starts_with('-')) {
        options.wait = holdsLetter(args[0], 'w');
        options.silent = holdsLetter(args[0], 's');
        accountIndex = 1;
    }
    // "-w" alone moves the index to 1 with one argument present, so there is no account to read.
    if (accountIndex >= args.size()) return std::nullopt;
    const std::optional<std::uint16_t> account = accountNumberOf(args[accountIndex]);
    if (!account) return std::nullopt;
    options.account = *account;
    return options;
}

} // namespace notifier

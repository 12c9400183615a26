#include "notifier/command_line.h"

namespace notifier {

namespace {

bool holdsLetter(std::string_view word, char lower) {
    const char upper = static_cast<char>(lower - 'a' + 'A');
    return word.find(lower) != std::string_view::npos || word.find(upper) != std::string_view::npos;
}

} // namespace

std::uint16_t accountNumberOf(std::string_view text) {
    std::uint16_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') break;
        value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(c - '0'));
    }
    return value;
}

std::optional<Options> parseCommandLine(std::span<const std::string_view> args) {
    Options options;
    std::size_t accountIndex = 0;
    if (!args.empty() && args[0].starts_with('-')) {
        options.wait = holdsLetter(args[0], 'w');
        options.silent = holdsLetter(args[0], 's');
        accountIndex = 1;
    }
    if (accountIndex >= args.size()) return std::nullopt;
    options.account = accountNumberOf(args[accountIndex]);
    return options;
}

} // namespace notifier

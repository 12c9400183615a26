#pragma once
// blalarm's command line: [option word] account-number.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/command_conventions.h"

namespace notifier {

inline constexpr std::string_view usageText =
    "Usage:  blalarm [-ws] <id#>\n"
    "  -w     wait for a key after each notice\n"
    "  -s     silent: no tones, no bell\n"
    "  <id#>  the account number; 0 also compacts the note file\n"
    "The note file is bl_note.dat in the directory TALVOX names.";

// "--help" or "--version" as the only argument, which would otherwise be an
// option word without an account number (the usage text). Followed by an
// account number each stays an option word, read as every option word is
// ("--version" holds an "s": silent), so no log-in script changes meaning.
inline constexpr platform::CommandLineRules conventionRules{
    .program = "blalarm",
    .usage = usageText,
    .details = "Also:   blalarm --help | --version\nSee blalarm(1).\n",
    .helpPlace = platform::HelpPlace::alone,
};

struct Options {
    bool wait = false;
    bool silent = false;
    std::uint16_t account = 0; // 0 selects compaction
};

// The leading decimal digits of text as a 16-bit value; no leading digits
// gives 0; a number above 65535 gives none.
std::optional<std::uint16_t> accountNumberOf(std::string_view text);

// args are the arguments after the program name. Only a first argument that
// begins with "-" is an option word; "w" and "s" count in either case,
// anywhere in it. Answers nothing when the account number is missing or
// above 65535.
std::optional<Options> parseCommandLine(std::span<const std::string_view> args);

} // namespace notifier

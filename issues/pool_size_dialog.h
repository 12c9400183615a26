#pragma once
// The "Pool Size" dialog of a selection issue: how many outcomes it offers
// and how many votes each voter may cast.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tv/types.h"

class TProgram;

struct PoolSize {
    std::uint16_t outcomeCount = 0;
    std::uint16_t votesPerVoter = 0;
};

// The whole number a line holds (blanks around it allowed), or none for a
// text that is not one or does not fit 16 bits.
std::optional<std::uint16_t> poolNumber(std::string_view text);

// Checks the two lines as typed: the outcomes a whole number from 2 to 365,
// and not less than fewest (the outcomes the votes held name, 0 when none
// do); the votes per voter a whole number from 0 up. Sets pool and answers
// no message when both pass; otherwise the message of each failed check.
std::vector<std::string> checkPoolSize(std::string_view outcomes, std::string_view votes,
                                       std::uint16_t fewest, PoolSize& pool);

// Runs the dialog, its lines showing pool, until the input passes the
// checks, fewest as for checkPoolSize (cmOK, pool set from it) or the user
// leaves it with Esc or the close box (cmCancel, pool unchanged). A dialog
// that cannot be built ends the program with exit code 254.
ushort runPoolSizeDialog(TProgram& app, PoolSize& pool, std::uint16_t fewest);

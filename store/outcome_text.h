#pragma once
// The one home of the texts the user is shown for the store's outcomes.

#include <string_view>

#include "store/outcome.h"

namespace store {

// The text the user is shown for an outcome that is not done; busy in the
// words of the elect file, whose header lock most operations wait for.
// Empty for the outcomes that each caller tells in its own words, saying
// what was not done: done, unchanged, settledMeanwhile, declined, damaged
// and noSuchAccount, and busy of the names and setup files (whose callers
// never ask here).
std::string_view outcomeText(Outcome outcome) noexcept;

} // namespace store

#pragma once
// The tag that marks an elect-file change's history event in the log and in
// bl_history.dat, by which a recovery tells the events the history holds
// from those it lacks. It needs only to be unique, not secret.

#include <cstdint>

namespace store {

// A tag never zero, and never one another event of any workstation had, as
// far as chance allows: a random seed for each process (and each thread)
// and a count, through a bijective mix, so that the tags of one process
// never repeat and a vote costs no call for random bytes. Throws
// std::runtime_error when no random seed can be had.
std::uint64_t newHistoryTag();

} // namespace store

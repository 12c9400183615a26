#pragma once
// For tests alone: an elect file whose every change takes the way of a
// change made while other workstations' changes are in flight (the header
// lock let go before the log's flush, the change written into the file
// after it), so that the crash tests cut that way short too. Nothing a user
// sets leads here, and no program includes it.

#include "store/elect_file.h"

namespace store {

inline void shareEveryFlush(ElectFile& file) noexcept {
    file.neverAlone_ = true;
}

} // namespace store

#pragma once
// For the votes bench alone, which weighs what the history costs a vote: an
// elect file whose changes record no history. Nothing a user sets leads
// here, and no program includes it.

#include "store/elect_file.h"

namespace store {

// Before the file is opened: it opens no history, and its changes note no
// event.
inline void leaveOutHistory(ElectFile& file) noexcept {
    file.historyLeftOut_ = true;
}

} // namespace store

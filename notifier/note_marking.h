#pragma once
// Showing an account's due notes and marking them done in place.

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "notifier/key_wait.h"
#include "platform/shared_file.h"
#include "platform/speaker.h"

namespace notifier {

// Where a notice goes: its text to out, its tune to the speaker (nothing when
// silent), then a wait for a key when keys is set.
struct NoticeOutput {
    std::ostream& out;
    platform::Speaker& speaker;
    bool silent = false;
    KeyWait* keys = nullptr;
};

struct MarkingResult {
    int shown = 0;
    std::string problem; // empty, or what went wrong with the file
};

// Shows each due note of account (due: its hour is not later than now) and
// rewrites it in place with the code "D". Takes no lock: it rewrites only the
// 19 bytes of a record just read, and every other writer only appends or, in
// a compaction, replaces the whole file. A compaction on another workstation
// between the read and the rewrite can lose the "D", so a notice may be shown
// twice; no note is ever lost that way.
MarkingResult showDueNotes(platform::SharedFile& file, std::uint16_t account, std::string_view now,
                           NoticeOutput& output);

} // namespace notifier

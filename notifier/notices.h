#pragma once
// What blalarm shows for each kind of note, and the tune it plays.

#include <cstdint>
#include <span>
#include <string_view>

#include "store/note_record.h"

namespace notifier {

struct Tone {
    unsigned frequency; // Hz; 18 or less is a pause
    unsigned milliseconds;
};

struct Notice {
    std::string_view text;
    std::span<const Tone> tune;
    bool waitsForDueHour; // shown only once its due hour has come
};

// The notice of a note with this code, or nullptr for a code that shows
// nothing ("D" and unknown codes).
const Notice* noticeFor(char code);

// True when a run for account at the date-hour now shows note: it is the
// account's, has a notice, and is due ("C" and "R" once their hour has come,
// "X" whatever its date).
inline bool showsNow(const store::NoteRecord& note, std::uint16_t account, std::string_view now) {
    if (note.account != account) return false; // most notes: decided here
    const Notice* notice = noticeFor(note.code);
    return notice != nullptr && (!notice->waitsForDueHour || note.dueHourText() <= now);
}

// True when a compaction for account keeps note: done notes go, and so do the
// account's own notes with a code that means nothing; all else stays.
bool survivesCompaction(const store::NoteRecord& note, std::uint16_t account);

} // namespace notifier

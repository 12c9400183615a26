#include "store/note_record.h"

#include <algorithm>

namespace store {

NoteRecord makeNote(std::string_view dueHour, std::uint16_t account, char code) {
    NoteRecord note;
    const std::size_t length = std::min(dueHour.size(), dateHourLength);
    std::copy_n(dueHour.begin(), length, note.dueHour);
    note.account = account;
    note.code = code;
    return note;
}

} // namespace store

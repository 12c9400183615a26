/*
 * Fills a note's due hour, account and code; NoteRecord's own initialisers supply the line ending.
 */
#include "store/note_record.h"

namespace store {

NoteRecord makeNote(std::string_view dueHour, std::uint16_t account, char code) {
    NoteRecord note;
    setDateHour(note.dueHour, dueHour);
    note.account = account;
    note.code = code;
    return note;
}

} // namespace store

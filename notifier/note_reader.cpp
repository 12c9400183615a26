/*
 * Reads the note file from its start, one large block at a time, and hands the visitor a copy of
 * each whole record with its byte offset.
 */
#include "notifier/note_reader.h"

#include <cstring>
#include <vector>

namespace notifier {

void forEachNote(const platform::SharedFile& file,
                 const std::function<void(store::NoteRecord&, std::uint64_t)>& visit) {
    std::vector<std::byte> block(recordsPerBlock * store::noteRecordSize);
    std::uint64_t offset = 0;
    for (;;) {
        const std::size_t got = file.readAt(offset, block);
        const std::size_t records = got / store::noteRecordSize;
        for (std::size_t i = 0; i < records; ++i) {
            store::NoteRecord note;
            std::memcpy(&note, block.data() + i * store::noteRecordSize, sizeof note);
            visit(note, offset + i * store::noteRecordSize);
        }
        // A block not filled ends the walk; full blocks keep offset a multiple of the record size.
        if (got < block.size()) return;
        offset += got;
    }
}

} // namespace notifier

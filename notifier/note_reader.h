#pragma once
// Reading the note file in large blocks of whole records.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "platform/shared_file.h"
#include "store/note_record.h"

namespace notifier {

// Records read per block: about 76 KiB at a time.
inline constexpr std::size_t recordsPerBlock = 4096;

// A block's buffer, left unfilled: each read overwrites what it answers.
inline std::unique_ptr<std::byte[]> noteBlock() {
    return std::make_unique_for_overwrite<std::byte[]>(recordsPerBlock * store::noteRecordSize);
}

// Calls visit(note, offset) for each whole record of file, from the first to
// the end, with the record and its byte offset. A trailing fragment shorter
// than a record (a damaged file) is not visited. Throws platform::FileError on
// a read error.
template <class Visit> void forEachNote(const platform::SharedFile& file, Visit&& visit) {
    const std::unique_ptr<std::byte[]> buffer = noteBlock();
    const std::span<std::byte> block(buffer.get(), recordsPerBlock * store::noteRecordSize);
    std::uint64_t offset = 0;
    for (;;) {
        const std::size_t got = file.readAt(offset, block);
        const std::size_t records = got / store::noteRecordSize;
        for (std::size_t i = 0; i < records; ++i) {
            store::NoteRecord note;
            std::memcpy(&note, block.data() + i * store::noteRecordSize, sizeof note);
            visit(note, offset + i * store::noteRecordSize);
        }
        if (got < block.size()) return;
        offset += got;
    }
}

// The same for the records of one account only: the others are passed over
// by their account bytes, without being copied out.
template <class Visit>
void forEachNoteOf(const platform::SharedFile& file, std::uint16_t account, Visit&& visit) {
    constexpr std::size_t at = offsetof(store::NoteRecord, account);
    const auto low = static_cast<std::byte>(account & 0xFF);
    const auto high = static_cast<std::byte>(account >> 8);
    const std::unique_ptr<std::byte[]> buffer = noteBlock();
    const std::span<std::byte> block(buffer.get(), recordsPerBlock * store::noteRecordSize);
    std::uint64_t offset = 0;
    for (;;) {
        const std::size_t got = file.readAt(offset, block);
        const std::size_t records = got / store::noteRecordSize;
        for (std::size_t i = 0; i < records; ++i) {
            const std::byte* record = block.data() + i * store::noteRecordSize;
            if (record[at] != low || record[at + 1] != high) continue;
            store::NoteRecord note;
            std::memcpy(&note, record, sizeof note);
            visit(note, offset + i * store::noteRecordSize);
        }
        if (got < block.size()) return;
        offset += got;
    }
}

} // namespace notifier

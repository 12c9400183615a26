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

// Calls visitBlock(records, offset) for each block of whole records read
// from file, from the first to the end, with the block's byte offset. A
// trailing fragment shorter than a record (a damaged file) is not passed.
// Throws platform::FileError on a read error.
template <class VisitBlock>
void forEachNoteBlock(const platform::SharedFile& file, VisitBlock&& visitBlock) {
    const std::unique_ptr<std::byte[]> buffer = noteBlock();
    const std::span<std::byte> block(buffer.get(), recordsPerBlock * store::noteRecordSize);
    std::uint64_t offset = 0;
    for (;;) {
        const std::size_t got = file.readAt(offset, block);
        visitBlock(std::span<const std::byte>(block.data(), got - got % store::noteRecordSize),
                   offset);
        if (got < block.size()) return;
        offset += got;
    }
}

// Calls visit(note, offset) for each whole record of file, with the record
// and its byte offset.
template <class Visit> void forEachNote(const platform::SharedFile& file, Visit&& visit) {
    forEachNoteBlock(file, [&](std::span<const std::byte> records, std::uint64_t offset) {
        for (std::size_t at = 0; at < records.size(); at += store::noteRecordSize) {
            store::NoteRecord note;
            std::memcpy(&note, records.data() + at, sizeof note);
            visit(note, offset + at);
        }
    });
}

// The same for the records of one account only: the others are passed over
// by their account bytes, without being copied out.
template <class Visit>
void forEachNoteOf(const platform::SharedFile& file, std::uint16_t account, Visit&& visit) {
    constexpr std::size_t accountAt = offsetof(store::NoteRecord, account);
    const auto low = static_cast<std::byte>(account & 0xFF);
    const auto high = static_cast<std::byte>(account >> 8);
    forEachNoteBlock(file, [&](std::span<const std::byte> records, std::uint64_t offset) {
        for (std::size_t at = 0; at < records.size(); at += store::noteRecordSize) {
            const std::byte* record = records.data() + at;
            if (record[accountAt] != low || record[accountAt + 1] != high) continue;
            store::NoteRecord note;
            std::memcpy(&note, record, sizeof note);
            visit(note, offset + at);
        }
    });
}

} // namespace notifier

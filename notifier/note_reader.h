#pragma once
// Reading the note file in large blocks of whole records.

#include <cstdint>
#include <functional>
#include <span>

#include "platform/shared_file.h"
#include "store/note_record.h"

namespace notifier {

// Records read per block: about 76 KiB at a time.
inline constexpr std::size_t recordsPerBlock = 4096;

// Calls visit for each whole record of file, from the first to the end, with
// the record and its byte offset. A trailing fragment shorter than a record
// (a damaged file) is not visited. Throws platform::FileError on a read error.
void forEachNote(const platform::SharedFile& file,
                 const std::function<void(store::NoteRecord&, std::uint64_t)>& visit);

} // namespace notifier

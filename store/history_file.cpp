// Appending to and reading bl_history.dat.

#include "store/history_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <new>

#include "platform/file_error.h"
#include "store/companion_file.h"

namespace store {

namespace {

// The bytes read from the end for the last record: a vote's, and most
// others', are shorter.
constexpr std::size_t tailGuess = 256;

// Builds the value from in[3] down to in[0], as the file is little-endian: 5C 00 00 00 gives 92.
// The span's size is not checked, so callers must pass at least four bytes.
std::uint32_t get32(std::span<const std::byte> in) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | std::to_integer<std::uint32_t>(in[static_cast<std::size_t>(i)]);
    return value;
}

HistoryTail tailAfter(const HistoryEntry& entry, std::uint64_t end) {
    return HistoryTail{end, entry.sequence + 1, entry.hash, entry.event.tag};
}

} // namespace

// Keeps the slash in the directory part: "data/x.dat" gives "data/bl_history.dat", and a path
// without a slash gives the bare file name.
std::string historyPathBeside(const std::string& dataPath) {
    const std::size_t slash = dataPath.rfind('/');
    return (slash == std::string::npos ? std::string() : dataPath.substr(0, slash + 1)) +
           "bl_history.dat";
}

HistoryRead readHistoryChain(std::span<const std::byte> bytes) {
    HistoryRead read;
    read.size = bytes.size();
    std::uint64_t at = 0;
    while (at < bytes.size()) {
        std::optional<HistoryEntry> entry = decodeRecord(bytes.subspan(at));
        // Taken anew on each turn, because push_back may move the entries and leave an older
        // pointer dangling.
        const HistoryEntry* before = read.entries.empty() ? nullptr : &read.entries.back();
        // The first record must have sequence 0 and an all-zero previous hash, so a file whose
        // opening records were removed counts as broken at 0.
        const bool follows =
            entry && (before == nullptr ? entry->sequence == 0 && entry->previous == HistoryHash{}
                                        : entry->sequence == before->sequence + 1 &&
                                              entry->previous == before->hash);
        if (!follows) {
            read.brokenAt = at;
            break;
        }
        entry->offset = at;
        at += get32(bytes.subspan(at));
        read.entries.push_back(std::move(*entry));
    }
    return read;
}

bool HistoryFile::open(const std::string& path, const platform::SharedFile& like,
                       platform::SysCalls& sys) noexcept {
    file_ = openCompanionFile(path, like, sys);
    return file_.isOpen();
}

bool HistoryFile::openReadOnly(const std::string& path, platform::SysCalls& sys) noexcept {
    file_ = platform::SharedFile::tryOpen(path, platform::OpenMode::readOnly, sys);
    return file_.isOpen();
}

platform::RangeLock HistoryFile::lock(const platform::WaitPolicy& wait) const {
    return platform::RangeLock::wait(file_, 0, 1, platform::LockKind::exclusive, wait);
}

// Tries the closing length first, which finds the last record without reading the rest of the
// file, and reads from the front only when that fails. Neither way compares a record's link with
// the one before it; readHistoryChain does that.
HistoryTail HistoryFile::tail() {
    const std::uint64_t size = file_.size();
    if (size == 0) return {};
    if (size >= historyMinRecord) {
        // The last record, in one read when it is no longer than most are;
        // its length, at its end, says so.
        std::array<std::byte, tailGuess> guess{};
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, tailGuess));
        const std::span<const std::byte> read(
            guess.data(), file_.readAt(size - want, std::span(guess).first(want)));
        // A short read gives length 0, which fails the range test below and so leads to the full
        // read.
        const std::uint32_t length = read.size() == want ? get32(read.last(4)) : 0;
        if (length >= historyMinRecord && length <= historyMaxRecord && length <= size) {
            std::vector<std::byte> bytes;
            // With 256 bytes held, a record of 180 is copied from them, while one of 700 needs a
            // second read.
            if (length <= want) {
                bytes.assign(read.end() - length, read.end());
            } else {
                bytes.resize(length);
                // Emptied bytes are not a whole record, so a short read here also falls through to
                // the full read.
                if (file_.readAt(size - length, bytes) != length) bytes.clear();
            }
            if (const std::optional<HistoryEntry> entry = decodeRecord(bytes))
                return tailAfter(*entry, size);
        }
    }
    // The last record is not whole: keep every whole record before it, chained
    // or not (blcheck tells a broken link; a write cut short is only cut off).
    std::vector<std::byte> bytes(size);
    bytes.resize(file_.readAt(0, bytes));
    std::uint64_t at = 0;
    HistoryTail tail;
    while (at < bytes.size()) {
        const std::optional<HistoryEntry> entry =
            decodeRecord(std::span<const std::byte>(bytes).subspan(at));
        if (!entry) break;
        at += get32(std::span<const std::byte>(bytes).subspan(at));
        tail = tailAfter(*entry, at);
    }
    // Here at is the end of the last record that decoded, and the returned tail matches it. If not
    // even the first decoded, the file becomes empty and so does the tail, which lets startIfEmpty
    // begin anew.
    file_.truncate(at);
    return tail;
}

// The caller's tail is trusted as the place to write and the link to store, so it must come from
// tail() under the same lock, or from an earlier append.
void HistoryFile::append(HistoryTail& tail, const HistoryEvent& event) {
    const std::vector<std::byte> record = encodeRecord(event, tail.nextSequence, tail.last);
    file_.writeAt(tail.end, record);
    // The record's hash lies before its closing length.
    HistoryTail next{tail.end + record.size(), tail.nextSequence + 1, {}, event.tag};
    // For a record of 150 bytes the hash starts at 150 - 36 = 114 and fills 32 bytes, up to the
    // closing length at 146.
    std::copy_n(record.end() - static_cast<std::ptrdiff_t>(historyTailSize), next.last.size(),
                next.last.begin());
    // Moved on only after the write, so when writeAt throws the caller's tail still names the old
    // end.
    tail = next;
}

void HistoryFile::startIfEmpty(HistoryTail& tail, bool hadData) {
    if (!tail.empty()) return;
    StartBody start;
    historyRandomBytes(start.id);
    start.hadData = hadData;
    HistoryEvent event;
    event.minute = historyMinuteNow();
    event.kind = HistoryKind::start;
    event.body = encodeStart(start);
    append(tail, event);
    file_.flush();
}

// Steps from each record's closing length to its start. It returns silently at a short read, a bad
// length or a record that does not decode, and it does not compare links; a caller that needs an
// unbroken chain must check sequence, hash and offset itself, as walkBack does.
void HistoryFile::readBackwards(const HistoryTail& tail,
                                const std::function<bool(const HistoryEntry&)>& more) const {
    // The file is read in blocks from its end; a record that begins before
    // the block held is read again with the block before it.
    constexpr std::uint64_t blockSize = 64 * 1024;
    static_assert(blockSize >= historyMaxRecord);
    std::vector<std::byte> block;
    // Both bounds start at tail.end, an empty block, so the first holdFrom has to read.
    std::uint64_t blockStart = tail.end; // block holds the bytes from here to blockEnd
    std::uint64_t blockEnd = tail.end;
    const auto holdFrom = [&](std::uint64_t from, std::uint64_t end) {
        if (from >= blockStart && end <= blockEnd) return true;
        // With end at 100000 the block covers 34464 to 100000; when end is at most 65536 it starts
        // at 0.
        blockStart = end > blockSize ? std::min(from, end - blockSize) : 0;
        blockEnd = end;
        block.resize(blockEnd - blockStart);
        return file_.readAt(blockStart, block) == block.size();
    };
    // The span points into block and holds only until the next holdFrom, which may refill it.
    const auto bytesAt = [&](std::uint64_t from, std::uint64_t length) {
        return std::span<const std::byte>(block).subspan(from - blockStart, length);
    };
    std::uint64_t end = tail.end;
    while (end >= historyMinRecord) {
        if (!holdFrom(end - 4, end)) return;
        const std::uint32_t length = get32(bytesAt(end - 4, 4));
        // The test against end also keeps the unsigned end - length below from wrapping round.
        if (length < historyMinRecord || length > historyMaxRecord || length > end) return;
        if (!holdFrom(end - length, end)) return;
        std::optional<HistoryEntry> entry = decodeRecord(bytesAt(end - length, length));
        if (!entry) return;
        entry->offset = end - length;
        if (!more(*entry)) return;
        end -= length;
    }
}

// Takes the length from the record's head and checks its range before allocating. An offset at or
// past the file's end gives a short read and so none; the link to the record before is not looked
// at.
std::optional<HistoryEntry> HistoryFile::recordAt(std::uint64_t offset) const {
    std::array<std::byte, 4> first{};
    if (file_.readAt(offset, first) != first.size()) return std::nullopt;
    const std::uint32_t length = get32(first);
    if (length < historyMinRecord || length > historyMaxRecord) return std::nullopt;
    std::vector<std::byte> bytes(length);
    if (file_.readAt(offset, bytes) != length) return std::nullopt;
    std::optional<HistoryEntry> entry = decodeRecord(bytes);
    if (entry) entry->offset = offset;
    return entry;
}

HistoryRead HistoryFile::readAll() const {
    std::vector<std::byte> bytes(file_.size());
    bytes.resize(file_.readAt(0, bytes));
    return readHistoryChain(bytes);
}

void HistoryFile::flush() {
    file_.flush();
}

void appendHistoryNow(HistoryFile& history, const std::vector<HistoryEvent>& events, bool hadData,
                      const platform::WaitPolicy& wait) {
    if (events.empty()) return;
    const platform::RangeLock lock = history.lock(wait);
    if (!lock.held()) {
        const int error =
            lock.result().status == platform::LockStatus::busy ? EAGAIN : lock.result().error;
        throw platform::FileError("locking the history", error);
    }
    // Read only once the lock is held, since another writer may have appended while this one
    // waited.
    HistoryTail tail = history.tail();
    history.startIfEmpty(tail, hadData);
    for (const HistoryEvent& event : events)
        history.append(tail, event);
    // One flush covers all the events, however many were appended.
    history.flush();
}

} // namespace store

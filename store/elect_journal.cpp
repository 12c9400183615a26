// The elect file's log: how a change survives the death of its workstation,
// or of the machine, at any instant, at the cost of one flush.
//
// Why a log, and why this one:
// - A change (a new issue, a settlement, a vote that opens an extension)
//   writes up to five records. No order of those writes is safe by itself:
//   killed between the old tail's link and the header, a list ends early for
//   good; killed after a settled issue is marked but before it is unlinked, it
//   stays in a category list. So a change is made in memory first (the
//   records it writes are kept, and read back, until it is committed), then
//   appended to the log whole, and flushed: that flush is the commit point.
//   Nothing of a change goes into the data file before its flush (a page
//   the kernel writes back early must never hold half a change whose log
//   record a power loss takes away), and then it goes in without a flush
//   of its own: after a power loss the log has it.
// - A workstation alone at the header lock flushes under it and writes its
//   change into the file at once. With others' changes in flight it lets
//   the header lock go first: while one workstation flushes the log (under
//   the log's flush lock), the others append their changes, and the next
//   flush makes all of them durable at once; its workstation then writes
//   every change it flushed into the file, in order. Until then a holder of
//   the header lock reads such a change from the log, over the file. Each
//   change's applied field says it is in the file; they go in in order, so
//   a change marked means every one before it is in too.
// - A checkpoint, when the log is full, flushes the data file and only then
//   starts the log afresh under a new salt, flushed too. Every change's
//   checksum covers the salt (through the chain of checksums, each seeded
//   with the one before), so changes of an older generation left past the
//   end are never taken for this one's.
// - Whoever takes the header lock first in a process flushes the log and
//   re-applies every whole change after the last checkpoint (each record's
//   last image), unless the data file holds them all already: after-images,
//   so applying one twice is harmless. A writer that died before its change
//   went into the file leaves it unmarked; the next flush takes it along.
// - Every record is kept twice, before and after. The after images complete
//   a change; the before images are there for two cases: a change that
//   cannot be completed under the header lock because the file cannot grow
//   (a full disk) is undone and the file cut back (a change in the log that
//   another workstation may have been told is made is never undone: it
//   waits until there is room), and a log is used only when it fits the data file
//   as it is now: every byte the changes write must hold a value from before
//   or after them, and the length must lie between. A log left from an
//   earlier life of the file (restored from a backup, say) fails that, and
//   is started afresh instead of written over the data. Device and inode
//   numbers are not used for this: clients of a network share may disagree
//   about them, and a restore by copying keeps them.
// - A change reported failed never comes back: when its data writes fail
//   under the header lock it is undone in the data file, that is flushed,
//   and the change is retracted from the log, flushed, before the failure
//   is reported; a flush that fails after the lock went is made again (the
//   log's bytes written anew first), and only a disk that fails that too
//   leaves the change in the log, reported failed: later changes may hold
//   it already.
// - The log has a lock of its own, held (under the header lock) while it is
//   read or written: a network file system revalidates its cache of a file
//   when a lock on that file is taken, not when one on another file is.
// - The log is filled out with zeros to its full size by its first change
//   (and at a checkpoint, should it be shorter), then written over in place and
//   never shortened, so that a change's flush writes data blocks only, not
//   the log's length.
// - Each handle keeps the log as it last read or wrote it, and the next
//   header lock reads only the log's header, its last change's header and
//   what follows: checking the whole log again at every change would cost
//   more than its flush (and from the first change not yet known to be in
//   the file, whose applied field may have been set since). Within one salt
//   a change's bytes never change but for its applied field and a
//   retraction (which clears its header), and
//   the salt of a checkpoint never comes back, so when both headers stand
//   the rest stands too; else, and after any write of the handle that
//   failed, the whole log is read.

#include "store/elect_journal.h"

#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <new>
#include <stdexcept>

#include "platform/file_error.h"
#include "store/companion_file.h"

namespace store {

namespace {

constexpr std::array<char, 8> magic = {'B', 'L', 'J', 'R', 'N', 'L', '0', '2'};
constexpr std::uint64_t maxDataSize = electRecordOffset(maxElectRecord + 1);
constexpr std::uint64_t hashBasis = 0xcbf29ce484222325ULL;
constexpr std::size_t appliedAt = 4;
constexpr std::size_t markSize = 32;
constexpr std::uint64_t writtenMarkAt = maxJournalBytes;
constexpr std::uint64_t flushedMarkAt = maxJournalBytes + markSize;

void put16(std::byte* at, std::uint16_t value) {
    at[0] = static_cast<std::byte>(value & 0xFF);
    at[1] = static_cast<std::byte>(value >> 8);
}
void put32(std::byte* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::byte>((value >> (8 * i)) & 0xFF);
}
void put64(std::byte* at, std::uint64_t value) {
    for (int i = 0; i < 8; ++i)
        at[i] = static_cast<std::byte>((value >> (8 * i)) & 0xFF);
}
std::uint64_t get(const std::byte* at, int width) {
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | std::to_integer<std::uint64_t>(at[i]);
    return value;
}

// The log's hash: the bytes as little-endian 8-byte words (the last made up
// with zeros), each mixed in by a multiply, a rotation and a multiply, every
// one a bijection of the state, so that a change of any one word always
// changes the result; then the length and a final avalanche. Workstations
// of one group share the log, so it gives the same answer on every machine.
std::uint64_t logHash(std::span<const std::byte> bytes, std::uint64_t seed) {
    constexpr std::uint64_t prime1 = 0x9E3779B185EBCA87ULL;
    constexpr std::uint64_t prime2 = 0xC2B2AE3D27D4EB4FULL;
    const auto mix = [](std::uint64_t hash, std::uint64_t word) {
        return std::rotl(hash ^ (word * prime2), 31) * prime1;
    };
    std::uint64_t hash = seed;
    const std::size_t words = bytes.size() / 8;
    for (std::size_t i = 0; i < words; ++i) {
        std::uint64_t word = 0;
        std::memcpy(&word, &bytes[8 * i], 8);
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
        hash = mix(hash, word);
    }
    if (bytes.size() > 8 * words)
        hash = mix(hash, get(&bytes[8 * words], static_cast<int>(bytes.size() % 8)));
    hash = mix(hash, bytes.size());
    hash ^= hash >> 33;
    hash *= prime2;
    hash ^= hash >> 29;
    hash *= prime1;
    return hash ^ (hash >> 32);
}

// The checksum of the change of size bytes at the start of bytes.
std::uint64_t checksumOf(std::span<const std::byte> bytes, std::size_t size, std::uint64_t seed) {
    std::uint64_t hash = logHash(bytes.subspan(0, 4), seed);
    hash = logHash(bytes.subspan(8, 16), hash);
    return logHash(bytes.subspan(changeHeaderSize, size - changeHeaderSize), hash);
}

bool allZero(std::span<const std::byte> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::byte b) { return b == std::byte{0}; });
}

std::size_t changeSize(std::size_t records, std::size_t historyLength) {
    return changeHeaderSize + records * journalEntrySize + historyLength;
}

std::size_t changeBytes(const JournalImage& image) {
    return changeSize(image.records.size(), image.history.size());
}

// A checked image's records in the order they are written: those at or
// beyond the old end first, in ascending order, so the file never has a
// hole where a record that others link to should be; then the rest.
std::vector<const JournalRecord*> writeOrder(const JournalImage& image) {
    std::vector<const JournalRecord*> order;
    for (const JournalRecord& r : image.records)
        order.push_back(&r);
    const auto grows = [&](const JournalRecord* r) {
        return electRecordOffset(r->record) + electRecordSize > image.sizeBefore;
    };
    std::sort(order.begin(), order.end(), [&](const JournalRecord* a, const JournalRecord* b) {
        if (grows(a) != grows(b)) return grows(a);
        return a->record < b->record;
    });
    return order;
}

// The change at the start of bytes when it is whole and follows chain.
bool decodeChange(std::span<const std::byte> bytes, std::uint64_t chain, JournalImage& image) {
    if (bytes.size() < changeHeaderSize) return false;
    const std::size_t count = get(&bytes[0], 2);
    const std::size_t historyLength = get(&bytes[2], 2);
    if ((count == 0 && historyLength == 0) || count > maxJournalRecords ||
        historyLength > maxJournalHistory)
        return false;
    const std::size_t size = changeSize(count, historyLength);
    if (bytes.size() < size || get(&bytes[24], 8) != checksumOf(bytes, size, chain)) return false;
    image.sizeBefore = get(&bytes[8], 8);
    image.sizeAfter = get(&bytes[16], 8);
    if (image.sizeBefore > image.sizeAfter || image.sizeAfter > maxDataSize) return false;
    image.records.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const std::byte* entry = &bytes[changeHeaderSize + i * journalEntrySize];
        JournalRecord r;
        r.record = static_cast<std::uint16_t>(get(entry, 2));
        const bool duplicate =
            std::any_of(image.records.begin(), image.records.end(),
                        [&](const JournalRecord& other) { return other.record == r.record; });
        if (get(entry + 2, 2) != 0 || duplicate ||
            electRecordOffset(r.record) + electRecordSize > image.sizeAfter)
            return false;
        std::memcpy(r.before.bytes().data(), entry + 4, electRecordSize);
        std::memcpy(r.after.bytes().data(), entry + 4 + electRecordSize, electRecordSize);
        image.records.push_back(r);
    }
    const std::byte* history = &bytes[changeHeaderSize + count * journalEntrySize];
    image.history.assign(history, history + historyLength);
    return true;
}

// A mark past the log's area: salt, end, their hash, zero.
std::array<std::byte, markSize> encodeMark(const LogMark& mark) {
    std::array<std::byte, markSize> bytes{};
    put64(&bytes[0], mark.salt);
    put64(&bytes[8], mark.end);
    put64(&bytes[16], logHash(std::span(bytes).first(16), hashBasis));
    return bytes;
}

std::optional<LogMark> decodeMark(std::span<const std::byte> bytes) {
    if (bytes.size() < markSize || get(&bytes[16], 8) != logHash(bytes.first(16), hashBasis) ||
        get(&bytes[24], 8) != 0)
        return std::nullopt;
    return LogMark{get(&bytes[0], 8), 0, get(&bytes[8], 8)};
}

// A salt for a log with no usable header: never one an earlier generation
// of some other log had, as far as chance allows.
std::uint64_t freshSalt() {
    std::uint64_t salt = 0;
    if (getrandom(&salt, sizeof salt, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof salt))
        return salt;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return logHash(std::as_bytes(std::span(&now, 1)), hashBasis) ^
           static_cast<std::uint64_t>(getpid());
}

// The images a record's bytes may hold while these changes are made and
// lost: before the first change that writes it, and after each.
std::map<std::uint16_t, std::vector<const ElectRecordBuffer*>>
imagesByRecord(std::span<const JournalImage> changes) {
    std::map<std::uint16_t, std::vector<const ElectRecordBuffer*>> images;
    for (const JournalImage& image : changes) {
        for (const JournalRecord& r : image.records) {
            std::vector<const ElectRecordBuffer*>& list = images[r.record];
            if (list.empty()) list.push_back(&r.before);
            list.push_back(&r.after);
        }
    }
    return images;
}

// One change that writes every record these changes write with its last
// image, growing the file from size.
JournalImage lastImages(std::span<const JournalImage> changes, std::uint64_t size) {
    JournalImage net;
    net.sizeBefore = size;
    net.sizeAfter = size;
    std::map<std::uint16_t, const ElectRecordBuffer*> last;
    for (const JournalImage& image : changes) {
        net.sizeAfter = std::max(net.sizeAfter, image.sizeAfter);
        for (const JournalRecord& r : image.records)
            last[r.record] = &r.after;
    }
    for (const auto& [record, after] : last) {
        JournalRecord r;
        r.record = record;
        r.after = *after;
        net.records.push_back(r);
    }
    return net;
}

// Appends the change at the start of bytes, which lie at log.end, to log
// when it is whole and follows log's last.
bool takeChange(JournalLog& log, std::span<const std::byte> bytes) {
    JournalImage image;
    if (!decodeChange(bytes, log.chain, image)) return false;
    log.lastAt = log.end;
    log.lastApplied = get(&bytes[appliedAt], 4) == 1;
    log.chain = get(&bytes[24], 8);
    image.at = log.end;
    log.end += changeBytes(image);
    log.changes.push_back(std::move(image));
    if (log.lastApplied) log.applied = log.changes.size();
    return true;
}

// The bytes a change whose header begins head takes, as far as its count
// can be believed.
std::size_t changeSizeOf(std::span<const std::byte> head) {
    return changeSize(std::min<std::size_t>(get(&head[0], 2), maxJournalRecords),
                      std::min<std::size_t>(get(&head[2], 2), maxJournalHistory));
}

// The log's bytes from a point on, read as a decode comes to them (a little
// more each time, so that a few changes cost one read), never beyond the
// most a log can hold.
class LogTail {
  public:
    static constexpr std::size_t readAhead = 8 * 1024;

    LogTail(const platform::SharedFile& file, std::uint64_t start, std::uint64_t end)
        : file_(file), start_(start) {
        readUpTo(end);
    }
    // The bytes read from at on: at least count of them, when the log is that
    // long. at is never before the start.
    // Each read past what it holds takes at least as much again, so that a
    // full log costs a few reads, not one a change.
    std::span<const std::byte> from(std::uint64_t at, std::size_t count) {
        if (at + count > start_ + bytes_.size())
            readUpTo(std::max<std::uint64_t>(at + count + readAhead, start_ + 2 * bytes_.size()));
        const std::uint64_t skip = at - start_;
        if (skip >= bytes_.size()) return {};
        return std::span<const std::byte>(bytes_).subspan(static_cast<std::size_t>(skip));
    }

  private:
    void readUpTo(std::uint64_t end) {
        end = std::min<std::uint64_t>(end, maxJournalBytes);
        const std::uint64_t have = start_ + bytes_.size();
        if (atEnd_ || end <= have) return;
        const std::size_t old = bytes_.size();
        bytes_.resize(static_cast<std::size_t>(end - start_));
        const std::size_t got = file_.readAt(have, std::span(bytes_).subspan(old));
        bytes_.resize(old + got);
        atEnd_ = got < end - have;
    }

    const platform::SharedFile& file_;
    std::uint64_t start_;
    std::vector<std::byte> bytes_;
    bool atEnd_ = false;
};

bool isHeaderOf(std::span<const std::byte> bytes, std::uint64_t salt) {
    const std::vector<std::byte> header = encodeJournalHeader(salt);
    return bytes.size() >= header.size() && std::equal(header.begin(), header.end(), bytes.begin());
}

// True when bytes begin with the header of log's last change as log knows
// it. Within one generation a change's bytes never change but for its
// applied mark and a retraction, which clears its header; so this shows it
// still stands whole.
bool lastChangeStands(std::span<const std::byte> bytes, const JournalLog& log) {
    const JournalImage& last = log.changes.back();
    return bytes.size() >= changeHeaderSize && get(&bytes[0], 2) == last.records.size() &&
           get(&bytes[2], 2) == last.history.size() && get(&bytes[8], 8) == last.sizeBefore &&
           get(&bytes[16], 8) == last.sizeAfter && get(&bytes[24], 8) == log.chain;
}

} // namespace

std::uint64_t changeEnd(const JournalImage& image) {
    return image.at + changeBytes(image);
}

std::string journalPathFor(const std::string& dataPath) {
    constexpr std::string_view data = ".dat";
    if (dataPath.size() > data.size() && dataPath.ends_with(data))
        return dataPath.substr(0, dataPath.size() - data.size()) + ".jnl";
    return dataPath + ".jnl";
}

std::uint64_t chainSeed(std::uint64_t salt) {
    std::array<std::byte, 8> bytes{};
    put64(bytes.data(), salt);
    return logHash(bytes, hashBasis);
}

std::vector<std::byte> encodeJournalHeader(std::uint64_t salt) {
    std::vector<std::byte> bytes(journalHeaderSize);
    std::memcpy(bytes.data(), magic.data(), magic.size());
    put64(&bytes[8], salt);
    put64(&bytes[24], logHash(std::span(bytes).first(24), hashBasis));
    return bytes;
}

std::vector<std::byte> encodeChange(const JournalImage& image, std::uint64_t chain) {
    if (image.history.size() > maxJournalHistory)
        throw std::logic_error("a history event longer than a log change holds");
    if (image.records.size() > maxJournalRecords)
        throw std::logic_error("a change of more records than a log change holds");
    const std::size_t size = changeBytes(image);
    std::vector<std::byte> bytes(size);
    put16(&bytes[0], static_cast<std::uint16_t>(image.records.size()));
    put16(&bytes[2], static_cast<std::uint16_t>(image.history.size()));
    put64(&bytes[8], image.sizeBefore);
    put64(&bytes[16], image.sizeAfter);
    for (std::size_t i = 0; i < image.records.size(); ++i) {
        std::byte* entry = &bytes[changeHeaderSize + i * journalEntrySize];
        const JournalRecord& r = image.records[i];
        put16(entry, r.record);
        std::memcpy(entry + 4, r.before.bytes().data(), electRecordSize);
        std::memcpy(entry + 4 + electRecordSize, r.after.bytes().data(), electRecordSize);
    }
    if (!image.history.empty())
        std::memcpy(&bytes[changeHeaderSize + image.records.size() * journalEntrySize],
                    image.history.data(), image.history.size());
    put64(&bytes[24], checksumOf(bytes, size, chain));
    return bytes;
}

std::uint64_t chainOf(std::span<const std::byte> encodedChange) {
    return get(&encodedChange[24], 8);
}

std::vector<std::byte> encodeJournal(std::uint64_t salt, std::span<const JournalImage> changes) {
    std::vector<std::byte> bytes = encodeJournalHeader(salt);
    std::uint64_t chain = chainSeed(salt);
    for (const JournalImage& image : changes) {
        const std::vector<std::byte> change = encodeChange(image, chain);
        chain = chainOf(change);
        bytes.insert(bytes.end(), change.begin(), change.end());
    }
    return bytes;
}

JournalLog decodeJournal(std::span<const std::byte> bytes) {
    JournalLog log;
    const std::span<const std::byte> head = bytes.first(std::min(bytes.size(), journalHeaderSize));
    if (allZero(head)) return log; // never written: no header yet
    if (bytes.size() < journalHeaderSize ||
        std::memcmp(bytes.data(), magic.data(), magic.size()) != 0 ||
        get(&bytes[24], 8) != logHash(bytes.first(24), hashBasis) || get(&bytes[16], 8) != 0) {
        log.damaged = true;
        return log;
    }
    log.salt = get(&bytes[8], 8);
    log.chain = chainSeed(log.salt);
    log.end = journalHeaderSize;
    while (takeChange(log, bytes.subspan(log.end))) {
    }
    log.known = true;
    return log;
}

bool journalFitsData(std::span<const JournalImage> changes, std::uint64_t dataSize,
                     const DataReader& read) {
    if (changes.empty()) return true;
    std::uint64_t longest = 0;
    for (const JournalImage& image : changes)
        longest = std::max(longest, image.sizeAfter);
    if (dataSize < changes.front().sizeBefore || dataSize > longest) return false;
    for (const auto& [record, images] : imagesByRecord(changes)) {
        std::array<std::byte, electRecordSize> now{};
        const std::size_t got = read(electRecordOffset(record), now);
        for (std::size_t i = 0; i < got; ++i) {
            const bool known = std::any_of(images.begin(), images.end(), [&](const auto* image) {
                return image->bytes()[i] == now[i];
            });
            if (!known) return false;
        }
    }
    return true;
}

bool dataHoldsChanges(std::span<const JournalImage> changes, std::uint64_t dataSize,
                      const DataReader& read) {
    if (changes.empty()) return true;
    if (dataSize < changes.back().sizeAfter) return false;
    for (const auto& [record, images] : imagesByRecord(changes)) {
        std::array<std::byte, electRecordSize> now{};
        if (read(electRecordOffset(record), now) != now.size() || now != images.back()->bytes())
            return false;
    }
    return true;
}

void completeChange(platform::SharedFile& data, const JournalImage& image) {
    for (const JournalRecord* r : writeOrder(image))
        data.writeAt(electRecordOffset(r->record), r->after.bytes());
}

void undoChange(platform::SharedFile& data, const JournalImage& image) {
    for (const JournalRecord& r : image.records) {
        if (electRecordOffset(r.record) + electRecordSize <= image.sizeBefore)
            data.writeAt(electRecordOffset(r.record), r.before.bytes());
    }
    if (data.size() > image.sizeBefore) data.truncate(image.sizeBefore);
    data.flush();
}

// ElectJournal.

bool ElectJournal::open(const std::string& path, const platform::SharedFile& data,
                        platform::SysCalls& sys) noexcept {
    file_ = openCompanionFile(path, data, sys);
    return file_.isOpen();
}

bool ElectJournal::openReadOnly(const std::string& path, platform::SysCalls& sys) noexcept {
    file_ = platform::SharedFile::tryOpen(path, platform::OpenMode::readOnly, sys);
    return file_.isOpen();
}

platform::RangeLock ElectJournal::lock(platform::LockKind kind,
                                       const platform::WaitPolicy& wait) const {
    return platform::RangeLock::wait(file_, 0, 1, kind, wait);
}

JournalLog ElectJournal::read() const {
    // Read as the decode comes to it, up to the first change that is not
    // whole: the log is filled out to its full size, and its end is where
    // this generation's changes stop. No stat first, which is one round trip
    // less on a network share.
    LogTail tail(file_, 0, journalHeaderSize + LogTail::readAhead);
    const std::span<const std::byte> head = tail.from(0, journalHeaderSize);
    JournalLog log = decodeJournal(head.first(std::min(head.size(), journalHeaderSize)));
    if (!log.known) return log;
    for (;;) {
        std::span<const std::byte> next = tail.from(log.end, changeHeaderSize);
        if (next.size() < changeHeaderSize) break;
        next = tail.from(log.end, changeSizeOf(next));
        if (!takeChange(log, next)) break;
    }
    return log;
}

void ElectJournal::refresh(JournalLog& log) const {
    if (!log.known || log.damaged || log.end == 0) {
        log = read();
        return;
    }
    log.known = false; // until every new change is read
    // Another workstation may have appended since, or started the log
    // afresh (a new salt), or taken back the last change (its header
    // cleared): the header and the last change's header show which. The
    // salt never comes back, so an older generation's bytes left in place
    // are never taken for this one's.
    const bool fresh = log.changes.empty();
    // From the first change not known to be in the data file: another
    // workstation may have written it in since.
    const std::uint64_t start =
        fresh ? 0 : log.changes[std::min(log.applied, log.changes.size() - 1)].at;
    LogTail tail(file_, start, log.end + changeHeaderSize + LogTail::readAhead);
    bool stands = false;
    if (fresh) {
        stands = isHeaderOf(tail.from(0, journalHeaderSize), log.salt);
    } else {
        std::array<std::byte, journalHeaderSize> header{};
        const std::span<const std::byte> last = tail.from(log.lastAt, changeHeaderSize);
        stands = lastChangeStands(last, log) && file_.readAt(0, header) == header.size() &&
                 isHeaderOf(header, log.salt);
        if (stands) {
            for (std::size_t i = log.changes.size(); i-- > log.applied;) {
                const std::span<const std::byte> head =
                    tail.from(log.changes[i].at, changeHeaderSize);
                if (head.size() == changeHeaderSize && get(&head[appliedAt], 4) == 1) {
                    log.applied = i + 1;
                    break;
                }
            }
            log.lastApplied = log.applied == log.changes.size();
        }
    }
    if (!stands) {
        log = read();
        return;
    }
    for (;;) {
        std::span<const std::byte> next = tail.from(log.end, changeHeaderSize);
        if (next.size() < changeHeaderSize) break;
        next = tail.from(log.end, changeSizeOf(next));
        if (!takeChange(log, next)) break;
    }
    log.known = true;
}

bool ElectJournal::hasRoom(const JournalLog& log, const JournalImage& image) noexcept {
    const std::uint64_t end = log.end == 0 ? journalHeaderSize : log.end;
    return !log.damaged && end + changeBytes(image) <= maxJournalBytes;
}

LogMark ElectJournal::append(JournalLog& log, const JournalImage& image, bool markWritten) {
    std::vector<std::byte> bytes;
    if (log.end == 0) {
        // The first change of a log never written: its header goes with it,
        // and the log is filled out (under the locks, so that no other
        // change is written over).
        fillOut();
        log.salt = freshSalt();
        log.chain = chainSeed(log.salt);
        log.end = journalHeaderSize;
        bytes = encodeJournalHeader(log.salt);
    }
    const std::vector<std::byte> change = encodeChange(image, log.chain);
    bytes.insert(bytes.end(), change.begin(), change.end());
    const std::uint64_t at = log.end + change.size() - bytes.size();
    log.lastAt = log.end;
    log.lastApplied = false;
    log.end += change.size();
    log.chain = chainOf(change);
    log.changes.push_back(image);
    log.changes.back().at = log.lastAt;
    log.known = false; // until the change is written whole
    file_.writeAt(at, bytes);
    log.known = true;
    const LogMark mark{log.salt, log.lastAt, log.end};
    if (markWritten) writeMark(writtenMarkAt, mark);
    return mark;
}

bool ElectJournal::markApplied(JournalLog& log, std::size_t index) noexcept {
    std::array<std::byte, 4> one{};
    put32(one.data(), 1);
    try {
        file_.writeAt(log.changes.at(index).at + appliedAt, one);
        log.applied = std::max(log.applied, index + 1);
        if (index + 1 == log.changes.size()) log.lastApplied = true;
    } catch (const platform::FileError&) {
        // Unmarked, the change is completed once more by a later holder,
        // which writes what is there.
        log.known = false;
        return false;
    } catch (const std::out_of_range&) {
        return false;
    }
    return true;
}

platform::RangeLock ElectJournal::flushLock(const platform::WaitPolicy& wait) const {
    return platform::RangeLock::wait(file_, 1, 1, platform::LockKind::exclusive, wait);
}

LogMarks ElectJournal::readMarks() const {
    std::array<std::byte, 2 * markSize> bytes{};
    const std::span<const std::byte> got(bytes.data(), file_.readAt(writtenMarkAt, bytes));
    const auto mark = [&](std::size_t i) {
        return got.size() >= (i + 1) * markSize ? decodeMark(got.subspan(i * markSize, markSize))
                                                : std::nullopt;
    };
    return LogMarks{mark(0), mark(1)};
}

void ElectJournal::readApplied(JournalLog& log) const {
    if (log.applied >= log.changes.size()) return;
    const std::uint64_t from = log.changes[log.applied].at;
    std::vector<std::byte> bytes(static_cast<std::size_t>(log.end - from));
    bytes.resize(file_.readAt(from, bytes));
    for (std::size_t i = log.changes.size(); i-- > log.applied;) {
        const std::uint64_t at = log.changes[i].at - from + appliedAt;
        if (at + 4 <= bytes.size() && get(&bytes[at], 4) == 1) {
            log.applied = i + 1;
            break;
        }
    }
    if (log.applied == log.changes.size()) log.lastApplied = true;
}

bool covers(const std::optional<LogMark>& mark, const LogMark& change) noexcept {
    return mark && mark->salt == change.salt && mark->end >= change.end;
}

std::optional<std::uint64_t> ElectJournal::saltNow() const {
    std::array<std::byte, journalHeaderSize> header{};
    if (file_.readAt(0, header) != header.size()) return std::nullopt;
    const JournalLog log = decodeJournal(header);
    if (log.damaged || log.end == 0) return std::nullopt;
    return log.salt;
}

void ElectJournal::flushLog() {
    file_.flush();
}

void ElectJournal::noteFlushed(const LogMark& mark) noexcept {
    writeMark(flushedMarkAt, mark);
}

void ElectJournal::rewriteFrom(const JournalLog& log, std::uint64_t from) {
    if (from < log.end) {
        std::vector<std::byte> bytes(static_cast<std::size_t>(log.end - from));
        if (file_.readAt(from, bytes) != bytes.size())
            throw platform::FileError("the log is shorter than it was", EIO);
        file_.writeAt(from, bytes);
    }
    file_.flush();
}

void ElectJournal::writeMark(std::uint64_t offset, const LogMark& mark) noexcept {
    try {
        file_.writeAt(offset, encodeMark(mark));
    } catch (const platform::FileError&) {
        // A mark not written only costs a later flush that was not needed.
    }
}

void ElectJournal::retract(JournalLog& log) {
    const std::array<std::byte, changeHeaderSize> zeros{};
    log.known = false;
    file_.writeAt(log.lastAt, zeros);
    file_.flush();
    log = read(); // as it was before the change
}

void ElectJournal::fillOut() {
    const std::uint64_t size = file_.size();
    if (size >= maxJournalBytes) return;
    const std::vector<std::byte> zeros(static_cast<std::size_t>(maxJournalBytes - size));
    file_.writeAt(size, zeros);
}

void ElectJournal::reset(JournalLog& log) {
    const std::uint64_t salt = log.end == 0 || log.damaged ? freshSalt() : log.salt + 1;
    log.known = false;
    fillOut(); // a log of an older, smaller size
    file_.writeAt(0, encodeJournalHeader(salt));
    file_.flush();
    log = JournalLog{};
    log.salt = salt;
    log.chain = chainSeed(salt);
    log.end = journalHeaderSize;
    log.known = true;
}

void checkpoint(platform::SharedFile& data, ElectJournal& journal, JournalLog& log) {
    data.flush();
    journal.reset(log);
}

Recovery recoverChanges(platform::SharedFile& data, ElectJournal& journal, JournalLog& log,
                        const std::function<void()>& flushCompanions) {
    const auto retire = [&] {
        if (flushCompanions) flushCompanions();
        checkpoint(data, journal, log);
        return Recovery::ignored;
    };
    if (log.damaged) return retire();
    if (log.changes.empty()) return Recovery::none;
    const DataReader read = [&](std::uint64_t offset, std::span<std::byte> buffer) {
        return data.readAt(offset, buffer);
    };
    const std::uint64_t size = data.size();
    if (!journalFitsData(log.changes, size, read)) return retire();
    if (dataHoldsChanges(log.changes, size, read)) return Recovery::none;
    // A change in the log is never undone here: its workstation may have
    // been told it is made. One the file has no room for stays in the log,
    // and every later change waits behind it. Each record gets its last
    // image only, so that a recovery cut short never leaves an older image
    // over a newer one the file held.
    completeChange(data, lastImages(log.changes, size));
    return Recovery::completed;
}

} // namespace store

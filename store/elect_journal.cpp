// The elect file's journal: how a change survives the death of its
// workstation at any instant.
//
// Why a journal, and why this one:
// - A change (a new issue, a settlement, a vote that opens an extension)
//   writes up to five records. No order of those writes is safe by itself:
//   killed between the old tail's link and the header, a list ends early for
//   good; killed after a settled issue is marked but before it is unlinked, it
//   stays in a category list. So a change is made in memory first (the
//   records it writes are kept, and read back, until it is committed), then
//   written to the journal whole and flushed, and only then written into the
//   data file and flushed. The journal's flush is the commit point.
// - Every record is kept twice in the journal, before and after. The next
//   holder of the header lock that finds a live journal completes the change
//   (writes the after images again): that needs no third flush to mark the
//   change done, because completing a change that had already finished writes
//   what is there. Were it undone instead (a plain rollback journal), a change
//   already reported to its user could be taken back after a power loss that
//   ate the unflushed mark. The before images are there for one case: a
//   change that cannot be completed because the file cannot grow (a full
//   disk) is undone, and the file cut back to its old length.
// - A journal is used only when it is whole (its checksum) and belongs to
//   the data file as it is now: every byte the change writes must hold its
//   before or its after value, and the length must lie between the two. A
//   journal left from an earlier life of the file (restored from a backup,
//   say) fails that, and is cleared instead of written over the data. Device
//   and inode numbers are not used for this: clients of a network share may
//   disagree about them, and a restore by copying keeps them.
// - A journal that is not whole was being written when its writer died; the
//   data file had not been touched (data writes follow the journal's flush),
//   so it is simply cleared.
// - The journal has a lock of its own, held (under the header lock) while it
//   is read or written: a network file system revalidates its cache of a file
//   when a lock on that file is taken, not when one on another file is.
// - The journal is written over in place and never shortened, so that after
//   its first few changes its flush writes data blocks only, not its length.

#include "store/elect_journal.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/directory_sync.h"
#include "platform/file_error.h"

namespace store {

namespace {

constexpr std::array<char, 8> magic = {'B', 'L', 'J', 'R', 'N', 'L', '0', '1'};
constexpr std::size_t maxJournalBytes = journalHeaderSize + maxJournalRecords * journalEntrySize;
constexpr std::uint64_t maxDataSize = electRecordOffset(maxElectRecord + 1);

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

std::uint64_t fnv1a(std::span<const std::byte> bytes, std::uint64_t hash) {
    for (std::byte b : bytes) {
        hash ^= std::to_integer<std::uint64_t>(b);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// The checksum of a journal of count entries laid out in bytes.
std::uint64_t checksumOf(std::span<const std::byte> bytes, std::size_t count) {
    const std::uint64_t fields = fnv1a(bytes.subspan(8, 24), 0xcbf29ce484222325ULL);
    return fnv1a(bytes.subspan(journalHeaderSize, count * journalEntrySize), fields);
}

bool allZero(std::span<const std::byte> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::byte b) { return b == std::byte{0}; });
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

} // namespace

std::string journalPathFor(const std::string& dataPath) {
    constexpr std::string_view data = ".dat";
    if (dataPath.size() > data.size() && dataPath.ends_with(data))
        return dataPath.substr(0, dataPath.size() - data.size()) + ".jnl";
    return dataPath + ".jnl";
}

std::vector<std::byte> encodeJournal(const JournalImage& image) {
    const std::size_t count = image.records.size();
    std::vector<std::byte> bytes(journalHeaderSize + count * journalEntrySize);
    std::memcpy(bytes.data(), magic.data(), magic.size());
    put32(&bytes[8], static_cast<std::uint32_t>(count));
    put64(&bytes[16], image.sizeBefore);
    put64(&bytes[24], image.sizeAfter);
    for (std::size_t i = 0; i < count; ++i) {
        std::byte* entry = &bytes[journalHeaderSize + i * journalEntrySize];
        const JournalRecord& r = image.records[i];
        entry[0] = static_cast<std::byte>(r.record & 0xFF);
        entry[1] = static_cast<std::byte>(r.record >> 8);
        std::memcpy(entry + 4, r.before.bytes().data(), electRecordSize);
        std::memcpy(entry + 4 + electRecordSize, r.after.bytes().data(), electRecordSize);
    }
    put64(&bytes[32], checksumOf(bytes, count));
    return bytes;
}

JournalContents decodeJournal(std::span<const std::byte> bytes) {
    JournalContents contents;
    const std::span<const std::byte> head = bytes.first(std::min(bytes.size(), magic.size()));
    if (allZero(head)) return contents; // empty, or cleared after its change
    contents.state = JournalState::damaged;
    if (bytes.size() < journalHeaderSize ||
        std::memcmp(bytes.data(), magic.data(), magic.size()) != 0)
        return contents;

    const std::uint64_t count = get(&bytes[8], 4);
    if (count == 0 || count > maxJournalRecords || get(&bytes[12], 4) != 0 ||
        bytes.size() < journalHeaderSize + count * journalEntrySize ||
        get(&bytes[32], 8) != checksumOf(bytes, count))
        return contents;

    JournalImage image;
    image.sizeBefore = get(&bytes[16], 8);
    image.sizeAfter = get(&bytes[24], 8);
    if (image.sizeBefore > image.sizeAfter || image.sizeAfter > maxDataSize) return contents;
    for (std::size_t i = 0; i < count; ++i) {
        const std::byte* entry = &bytes[journalHeaderSize + i * journalEntrySize];
        JournalRecord r;
        r.record = static_cast<std::uint16_t>(get(entry, 2));
        const bool duplicate =
            std::any_of(image.records.begin(), image.records.end(),
                        [&](const JournalRecord& other) { return other.record == r.record; });
        if (get(entry + 2, 2) != 0 || duplicate ||
            electRecordOffset(r.record) + electRecordSize > image.sizeAfter)
            return contents;
        std::memcpy(r.before.bytes().data(), entry + 4, electRecordSize);
        std::memcpy(r.after.bytes().data(), entry + 4 + electRecordSize, electRecordSize);
        image.records.push_back(r);
    }
    contents.state = JournalState::live;
    contents.image = std::move(image);
    return contents;
}

bool journalFitsData(const JournalImage& image, std::uint64_t dataSize, const DataReader& read) {
    if (dataSize < image.sizeBefore || dataSize > image.sizeAfter) return false;
    for (const JournalRecord& r : image.records) {
        std::array<std::byte, electRecordSize> now{};
        const std::size_t got = read(electRecordOffset(r.record), now);
        for (std::size_t i = 0; i < got; ++i) {
            if (now[i] != r.before.bytes()[i] && now[i] != r.after.bytes()[i]) return false;
        }
    }
    return true;
}

void completeChange(platform::SharedFile& data, const JournalImage& image) {
    for (const JournalRecord* r : writeOrder(image))
        data.writeAt(electRecordOffset(r->record), r->after.bytes());
    data.flush();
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
    struct stat info {};
    const mode_t mode =
        sys.fstat(data.fd(), &info) == 0 ? (info.st_mode & 0777) : static_cast<mode_t>(0666);
    // Created exclusively, so that only its creator sets the mode, and then
    // given the data file's mode whatever this process's umask takes away.
    int fd = sys.open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0) {
        sys.fchmod(fd, mode);
        sys.close(fd);
        // A new file's name survives a power loss once its directory is
        // flushed; until then the first change's journal could vanish with
        // it. Not flushed, the journal is not used: every change fails.
        try {
            if (!platform::syncDirectoryOf(path, sys)) return false;
        } catch (const std::bad_alloc&) {
            errno = ENOMEM;
            return false;
        }
    } else if (errno != EEXIST) {
        return false;
    }
    file_ = platform::SharedFile::tryOpen(path, platform::OpenMode::existing, sys);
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

JournalContents ElectJournal::read() const {
    // As much as a journal can hold, in one read that stops at its end: no
    // stat first, which is one round trip less per change on a network share.
    std::vector<std::byte> bytes(maxJournalBytes);
    bytes.resize(file_.readAt(0, bytes));
    return decodeJournal(bytes);
}

bool ElectJournal::looksLive() const noexcept {
    if (!file_.isOpen()) return false;
    std::array<std::byte, magic.size()> head{};
    try {
        return file_.readAt(0, head) == head.size() &&
               std::memcmp(head.data(), magic.data(), magic.size()) == 0;
    } catch (const platform::FileError&) {
        return false;
    }
}

void ElectJournal::write(const JournalImage& image) {
    file_.writeAt(0, encodeJournal(image));
    file_.flush();
}

void ElectJournal::invalidate() {
    const std::array<std::byte, magic.size()> zeros{};
    file_.writeAt(0, zeros);
}

Recovery recoverChange(platform::SharedFile& data, ElectJournal& journal) {
    if (!journal.isOpen()) return Recovery::none;
    const JournalContents contents = journal.read();
    if (contents.state == JournalState::empty) return Recovery::none;
    const bool fits = contents.state == JournalState::live &&
                      journalFitsData(contents.image, data.size(),
                                      [&](std::uint64_t offset, std::span<std::byte> buffer) {
                                          return data.readAt(offset, buffer);
                                      });
    if (!fits) {
        journal.invalidate();
        return Recovery::ignored;
    }
    Recovery done = Recovery::completed;
    try {
        completeChange(data, contents.image);
    } catch (const platform::FileError&) {
        undoChange(data, contents.image);
        done = Recovery::undone;
    }
    journal.invalidate();
    return done;
}

} // namespace store

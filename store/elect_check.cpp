#include "store/elect_check.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <string_view>

#include "platform/file_error.h"
#include "platform/shared_file.h"
#include "store/check_line.h"

namespace store {

namespace {

// Record numbers are 16 bits: 0 (the header) to maxElectRecord.
constexpr std::size_t maxElectRecords = std::size_t{maxElectRecord} + 1;

// The file's whole records, but no more than the format can hold (limit):
// what lies beyond is damage the check reports from size, not memory to
// fill, however long a damaged or hostile file is.
template <class Record>
std::vector<Record> wholeRecords(const platform::SharedFile& file, std::uint64_t& size,
                                 std::size_t limit, const std::string& name) {
    size = file.size();
    std::vector<Record> records(
        static_cast<std::size_t>(std::min<std::uint64_t>(size / sizeof(Record), limit)));
    if (!records.empty()) {
        const std::size_t wanted = records.size() * sizeof(Record);
        const std::size_t got =
            file.readAt(0, std::as_writable_bytes(std::span(records.data(), records.size())));
        if (got != wanted) throw CheckUnreadable(name + ": the file shrank while it was read");
    }
    return records;
}

// Each line of the check begins with the name of the file it speaks of.
constexpr std::string_view electsName = "bl_elects.dat: ";
constexpr std::string_view catsName = "bl_cats.dat: ";
constexpr std::string_view journalName = "bl_elects.jnl: ";

// Checks one snapshot; each record is claimed by at most one list or chain.
class Checker {
  public:
    explicit Checker(const DataSnapshot& snapshot)
        : s_(snapshot), owner_(snapshot.records.size()) {}

    CheckResult run() {
        if (s_.records.empty()) {
            // A kill before the first header leaves an empty file, which
            // the next start fills; a header cut short is damage.
            if (s_.electSize == 0)
                note(electsName, "the file is empty; the next start writes its header");
            else
                electFault("no header record");
            return std::move(result_);
        }
        const ElectHeader& h = s_.records[0].header();
        lastRecord_ = h.lastRecord;
        checkLength();
        checkCategoryLists(h);
        checkSettledList(h);
        for (std::uint16_t n : result_.activeIssues)
            checkChain(n);
        for (std::uint16_t n : result_.settledIssues)
            checkChain(n);
        checkFreeList(h);
        checkCategoriesFile(h.categoryCount);
        noteJournal();
        for (std::size_t r = 1; r < owner_.size(); ++r)
            if (owner_[r].empty()) ++result_.unreachable;
        return std::move(result_);
    }

  private:
    template <class... Parts> void fault(const Parts&... parts) {
        result_.faults.push_back(checkLine(parts...));
    }

    // Most faults are the elect file's.
    template <class... Parts> void electFault(const Parts&... parts) {
        fault(electsName, parts...);
    }

    template <class... Parts> void note(const Parts&... parts) {
        result_.notes.push_back(checkLine(parts...));
    }

    bool valid(std::uint16_t r) const { return r >= 1 && r <= lastRecord_ && r < owner_.size(); }

    // Claims record r for owner; a fault when it lies outside the file or
    // belongs to something else already.
    bool claim(std::uint16_t r, const std::string& owner) {
        if (!valid(r)) {
            if (r >= 1 && r <= lastRecord_)
                electFault(owner, ": link to record ", r, " beyond the end of the file");
            else
                electFault(owner, ": link to record ", r, " outside records 1 to ", lastRecord_);
            return false;
        }
        if (!owner_[r].empty()) {
            electFault(owner, ": record ", r, " is already in ", owner_[r]);
            return false;
        }
        owner_[r] = owner;
        return true;
    }

    void checkLength() {
        if (s_.electSize % electRecordSize != 0)
            electFault("length ", s_.electSize, " is not a whole number of records");
        if (s_.electSize > std::uint64_t{maxElectRecords} * electRecordSize) {
            electFault("length ", s_.electSize, " is beyond the ", maxElectRecords,
                       " records the format can hold; only those were read");
            return;
        }
        const std::size_t present = s_.records.size();
        // A change cut short after its header but before a new record: the
        // next allocation writes past the end, and nothing links there.
        if (present < std::size_t{lastRecord_} + 1)
            note(electsName, "lastRecord is ", lastRecord_, " but the file holds ", present,
                 " records");
        else if (present > std::size_t{lastRecord_} + 1)
            electFault("the file holds ", present, " records, beyond lastRecord ", lastRecord_);
    }

    void checkCategoryLists(const ElectHeader& h) {
        if (h.categoryCount > maxCategories)
            electFault("categoryCount ", h.categoryCount, " beyond 64");
        std::size_t total = 0;
        for (std::size_t c = 0; c < maxCategories; ++c) {
            const std::string owner = "category " + std::to_string(c) + "'s list";
            const std::uint16_t head = h.listHead[c], tail = h.listTail[c];
            if (c >= h.categoryCount && (head != 0 || tail != 0))
                electFault(owner, " is not empty but categoryCount is ", h.categoryCount);
            std::uint16_t prev = 0;
            for (std::uint16_t r = head; r != 0 && claim(r, owner);) {
                const IssueRecord& issue = s_.records[r].issue();
                if (issue.issueNumber != r)
                    electFault("record ", r, " in ", owner, " has issueNumber ", issue.issueNumber);
                if (issue.category != c)
                    electFault("issue ", r, " in ", owner, " has category ", issue.category);
                if (isSettled(issue)) electFault("issue ", r, " in ", owner, " is settled");
                if (issue.prev != prev)
                    electFault("issue ", r, " in ", owner, " has prev ", issue.prev, ", not ",
                               prev);
                result_.activeIssues.push_back(r);
                ++total;
                prev = r;
                r = issue.next;
            }
            if (prev != tail) electFault(owner, " ends at ", prev, " but listTail is ", tail);
        }
        if (total != h.activeCount)
            electFault("activeCount is ", h.activeCount, " but the lists hold ", total, " issues");
    }

    void checkSettledList(const ElectHeader& h) {
        const std::string owner = "the settled list";
        std::uint16_t last = 0;
        for (std::uint16_t r = h.settledHead; r != 0 && claim(r, owner);) {
            const IssueRecord& issue = s_.records[r].issue();
            if (issue.issueNumber != r)
                electFault("record ", r, " in ", owner, " has issueNumber ", issue.issueNumber);
            if (!isSettled(issue)) electFault("issue ", r, " in ", owner, " is not settled");
            result_.settledIssues.push_back(r);
            last = r;
            r = issue.next;
        }
        if (last != h.settledTail)
            electFault(owner, " ends at ", last, " but settledTail is ", h.settledTail);
        if (result_.settledIssues.size() != h.settledCount)
            electFault("settledCount is ", h.settledCount, " but the settled list holds ",
                       result_.settledIssues.size(), " issues");
    }

    // Every entry's value names an outcome of its issue, or none yet (0, an
    // invitation not used): +1 or -1 for a yes/no issue, 1 to the number of
    // outcomes for a selection.
    void checkEntries(std::uint16_t n, const IssueRecord& issue, const VoterEntry* entries,
                      std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::int16_t value = entries[i].value;
            const std::uint16_t account = entries[i].account;
            if (issue.kind == kindSelection) {
                if (value < 0 || value > issue.outcomeCount)
                    electFault("issue ", n, ": account ", account, " voted ", value,
                               ", not an outcome from 1 to ", issue.outcomeCount);
            } else if (value < -1 || value > 1) {
                electFault("issue ", n, ": account ", account, " voted ", value,
                           ", not -1, 0 or +1 of a yes/no issue");
            }
        }
    }

    // The extensions that hold entries 8 and beyond must all be there, each
    // following its holder and belonging to this issue alone.
    void checkChain(std::uint16_t n) {
        const IssueRecord& issue = s_.records[n].issue();
        const std::size_t count = issue.entryCount;
        const std::size_t needed =
            count > inlineEntries
                ? (count - inlineEntries + extensionEntries - 1) / extensionEntries
                : 0;
        const std::string owner = "issue " + std::to_string(n) + "'s extensions";
        checkEntries(n, issue, issue.entries.data(), std::min(count, inlineEntries));
        std::uint16_t holder = n;
        std::size_t found = 0;
        for (std::uint16_t r = issue.firstExtension; r != 0 && claim(r, owner); ++found) {
            const ExtensionRecord& extension = s_.records[r].extension();
            if (extension.prev != holder) {
                electFault("extension ", r, " of issue ", n, " has prev ", extension.prev, ", not ",
                           holder);
            }
            const std::size_t first = inlineEntries + found * extensionEntries;
            if (first < count)
                checkEntries(n, issue, extension.entries.data(),
                             std::min(count - first, extensionEntries));
            ++result_.extensions;
            holder = r;
            r = extension.next;
        }
        if (found < needed)
            electFault("issue ", n, " has entryCount ", count, " but ", found, " of its ", needed,
                       " extension records");
    }

    // Records freed when a settled issue's record was reused, linked by next.
    void checkFreeList(const ElectHeader& h) {
        for (std::uint16_t r = h.freeHead; r != 0 && claim(r, "the free list");) {
            ++result_.free;
            r = s_.records[r].extension().next;
        }
        if (result_.free != h.freeCount)
            electFault("freeCount is ", h.freeCount, " but the free list holds ", result_.free,
                       " records");
    }

    void checkCategoriesFile(std::uint16_t categoryCount) {
        // A category record is written before the count that makes it one:
        // a record past the count, whole or in part, is a creation cut
        // short, which the next creation writes over; a count past the
        // records is damage.
        if (s_.catsSize > std::uint64_t{maxCategories} * sizeof(CategoryRecord))
            fault(catsName, "length ", s_.catsSize, " is beyond the ", maxCategories,
                  " records the format can hold; only those were read");
        if (s_.catsSize % sizeof(CategoryRecord) != 0) {
            if (s_.categories.size() >= categoryCount)
                note(catsName, "a record cut short past categoryCount ", categoryCount,
                     "; it is not a category");
            else
                fault(catsName, "length ", s_.catsSize, " is not a whole number of records");
        }
        if (s_.categories.size() > categoryCount)
            note(catsName, "holds ", s_.categories.size(), " records but categoryCount is ",
                 categoryCount, "; the records past it are not categories");
        else if (s_.categories.size() < categoryCount)
            fault(catsName, "holds ", s_.categories.size(), " categories but categoryCount is ",
                  categoryCount);
        for (std::size_t i = 0; i < s_.categories.size() && i < categoryCount; ++i) {
            const CategoryRecord& record = s_.categories[i];
            const std::string text(record.name.data(), categoryNameWidth + 2);
            if (categoryIndexOf(text) != static_cast<int>(i) || record.nul != '\0' ||
                record.lineFeed != '\n' || record.name[0] == ' ') {
                fault(catsName, "record ", i, " is not category ", i, "'s list text");
            }
        }
    }

    // A log with changes in it is normal: the data file holds them and a
    // checkpoint retires them. Only what the next change would put right is
    // noted.
    void noteJournal() {
        if (s_.journal.damaged)
            note(journalName, "a log whose header is damaged; the next change of the file "
                              "starts it afresh");
        else if (!s_.journalFits)
            note(journalName, "a log that does not fit bl_elects.dat; the next change of the "
                              "file starts it afresh");
        else if (s_.journalPending)
            note(journalName, "bl_elects.dat lacks some of the ", s_.journal.changes.size(),
                 " changes since the last checkpoint (a change cut short, or lost with a "
                 "machine); the next change of the file re-applies them, and they are checked "
                 "as applied");
    }

    const DataSnapshot& s_;
    std::vector<std::string> owner_;
    std::uint16_t lastRecord_ = 0;
    CheckResult result_;
};

// Reads the log beside the elect file under its shared lock (the caller
// holds the shared header lock) and applies its changes, when they fit, to
// the snapshot's records, as the next holder of the header lock will.
void readJournal(const platform::SharedFile& elect, const std::string& electPath,
                 const FileOptions& options, DataSnapshot& snapshot) {
    const std::string path = journalPathFor(electPath);
    ElectJournal journal;
    if (!journal.openReadOnly(path, *options.sys)) {
        if (errno == ENOENT) {
            snapshot.journalFits = true;
            return;
        }
        throw CheckUnreadable(path + ": " + platform::errorText(errno));
    }
    const platform::RangeLock lock = journal.lock(platform::LockKind::shared, options.lockWait);
    if (!lock.held()) throw CheckUnreadable(path + ": the journal stayed locked");
    snapshot.journal = journal.read();
    if (snapshot.journal.damaged) return;
    const std::vector<JournalImage>& changes = snapshot.journal.changes;
    const DataReader read = [&](std::uint64_t offset, std::span<std::byte> buffer) {
        return elect.readAt(offset, buffer);
    };
    snapshot.journalFits = journalFitsData(changes, snapshot.electSize, read);
    if (!snapshot.journalFits) return;
    snapshot.journalPending = !dataHoldsChanges(changes, snapshot.electSize, read);
    if (!snapshot.journalPending) return;
    for (const JournalImage& image : changes) {
        const auto records = static_cast<std::size_t>(image.sizeAfter / electRecordSize);
        if (snapshot.records.size() < records) snapshot.records.resize(records);
        for (const JournalRecord& r : image.records)
            snapshot.records[r.record] = r.after;
        snapshot.electSize = std::max(snapshot.electSize, image.sizeAfter);
    }
}

} // namespace

namespace {

// A missing categories file counts as empty.
void readCategories(const std::string& catsPath, DataSnapshot& snapshot,
                    const FileOptions& options) {
    platform::SharedFile cats =
        platform::SharedFile::tryOpen(catsPath, platform::OpenMode::readOnly, *options.sys);
    if (cats.isOpen()) {
        try {
            snapshot.categories =
                wholeRecords<CategoryRecord>(cats, snapshot.catsSize, maxCategories, catsPath);
        } catch (const platform::FileError& e) {
            throw CheckUnreadable(catsPath + ": " + platform::errorText(e.error()));
        }
    } else if (errno != ENOENT) {
        throw CheckUnreadable(catsPath + ": " + platform::errorText(errno));
    }
}

} // namespace

DataSnapshot readDataFiles(const std::string& electPath, const std::string& catsPath,
                           const FileOptions& options) {
    DataSnapshot snapshot;
    try {
        platform::SharedFile elect =
            platform::SharedFile::open(electPath, platform::OpenMode::readOnly, *options.sys);
        platform::RangeLock lock =
            platform::RangeLock::wait(elect, electRecordOffset(0), electRecordSize,
                                      platform::LockKind::shared, options.lockWait);
        if (!lock.held()) {
            throw CheckUnreadable(lock.result().status == platform::LockStatus::busy
                                      ? electPath + ": the header stayed locked"
                                      : electPath + ": " +
                                            platform::errorText(lock.result().error));
        }
        snapshot.records =
            wholeRecords<ElectRecordBuffer>(elect, snapshot.electSize, maxElectRecords, electPath);
        readJournal(elect, electPath, options, snapshot);
        // A category is added under the header lock too: read while it is
        // held, the two files agree on the count even while others work.
        readCategories(catsPath, snapshot, options);
    } catch (const platform::FileError& e) {
        throw CheckUnreadable(electPath + ": " + platform::errorText(e.error()));
    }
    return snapshot;
}

CheckResult checkDataFiles(const DataSnapshot& snapshot) {
    return Checker(snapshot).run();
}

std::string CheckResult::summary() const {
    std::ostringstream line;
    line << activeIssues.size() << " active issues, " << settledIssues.size() << " settled, "
         << extensions << " extension records, " << free << " free, " << unreachable
         << " unreachable records: ";
    if (sound())
        line << "sound";
    else
        line << faults.size() << (faults.size() == 1 ? " fault" : " faults");
    if (!notes.empty()) line << " (" << notes.size() << (notes.size() == 1 ? " note)" : " notes)");
    return line.str();
}

std::vector<VoterEntry> snapshotEntries(const DataSnapshot& snapshot, std::uint16_t n) {
    std::vector<VoterEntry> entries;
    if (n == 0 || n >= snapshot.records.size()) return entries;
    const IssueRecord& issue = snapshot.records[n].issue();
    const std::size_t count = issue.entryCount;
    for (std::size_t i = 0; i < count && i < inlineEntries; ++i)
        entries.push_back(issue.entries[i]);
    std::uint16_t r = issue.firstExtension;
    for (std::size_t first = inlineEntries; first < count; first += extensionEntries) {
        if (r == 0 || r >= snapshot.records.size()) break;
        const ExtensionRecord& extension = snapshot.records[r].extension();
        for (std::size_t k = 0; k < extensionEntries && first + k < count; ++k)
            entries.push_back(extension.entries[k]);
        r = extension.next;
    }
    return entries;
}

} // namespace store

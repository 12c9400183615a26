/*
 * Reads the names file and the setup file and sorts what is amiss into faults, which mean damage,
 * and notes, which a crash can leave behind. Both checks open their file through openIfPresent,
 * and a missing file gives empty findings. The names check then weighs the stated count against
 * the whole records that fit the file's size, and looks at the accounts of a snapshot one by one;
 * the setup check looks at the size alone. A file that cannot be opened or read ends in an
 * exception, not in a finding.
 */
#include "store/names_check.h"

#include <cerrno>
#include <cstring>

#include "platform/file_error.h"
#include "platform/shared_file.h"
#include "store/check_line.h"
#include "store/elect_check.h"
#include "store/names_file.h"
#include "store/setup_record.h"

namespace store {

namespace {

template <class... Parts> std::string line(const Parts&... parts) {
    return checkLine("bl_names.dat: ", parts...);
}

// Every account present: a name without its NUL shows as garbage wherever
// the account is named, a password length past the field compares bytes
// that are not the password's.
void checkRecords(const std::vector<AccountRecord>& accounts, NamesFindings& findings) {
    for (std::size_t n = 0; n < accounts.size(); ++n) {
        const AccountRecord& record = accounts[n];
        if (std::memchr(record.name, 0, accountNameSize) == nullptr)
            findings.faults.push_back(line("account ", n, ": the name has no end"));
        if (record.passwordLength > passwordMaxLength)
            findings.faults.push_back(line("account ", n, ": the password length is ",
                                           static_cast<int>(record.passwordLength)));
    }
}

// The file to check, or none open when it is missing (which is no fault).
// Throws platform::FileError when it cannot be opened.
platform::SharedFile openIfPresent(const std::string& path, const FileOptions& options) {
    platform::SharedFile file =
        platform::SharedFile::tryOpen(path, platform::OpenMode::readOnly, *options.sys);
    // errno has to hold tryOpen's reason here, so no other call that may set it can come between.
    if (!file.isOpen() && errno != ENOENT) throw platform::FileError("opening " + path, errno);
    return file;
}

} // namespace

NamesFindings checkNamesFile(const std::string& path, const FileOptions& options) try {
    NamesFindings findings;
    const platform::SharedFile file = openIfPresent(path, options);
    if (!file.isOpen()) return findings;
    const std::uint64_t size = file.size();
    // Without a whole count there are no records to weigh, and the subtractions below would wrap
    // round.
    if (size < accountCountSize) {
        if (size > 0)
            findings.notes.push_back(line("a count cut short; the next log-in writes it"));
        return findings;
    }
    const NamesSnapshot snapshot = readNamesSnapshot(file);
    const std::int64_t count = snapshot.count;
    const std::uint64_t whole = (size - accountCountSize) / accountRecordSize;
    const std::uint64_t part = (size - accountCountSize) % accountRecordSize;
    // Negative first, since the casts below would turn it into a huge number. With a count of 5,
    // five whole records are sound and a part after them is a note; exactly six are a note, but
    // six and a part, or four, are a fault.
    if (count < 0) {
        findings.faults.push_back(line("the count is ", count));
    } else if (whole == static_cast<std::uint64_t>(count)) {
        if (part != 0)
            findings.notes.push_back(
                line("a record cut short past the count; the next new account takes its place"));
    } else if (whole == static_cast<std::uint64_t>(count) + 1 && part == 0) {
        findings.notes.push_back(
            line("one record past the count ", count, "; the next new account takes its place"));
    } else {
        findings.faults.push_back(line("the count is ", count, " but the file holds ", whole,
                                       part != 0 ? " whole records and a part" : " records"));
    }
    // Runs whatever the count showed: the snapshot holds just the accounts that lie whole in the
    // file and under the count, none for a negative one.
    checkRecords(snapshot.accounts, findings);
    return findings;
} catch (const platform::FileError& error) {
    // A failed open arrives here; readNamesSnapshot has turned its own failures into
    // NamesFileError already.
    throw NamesFileError(error.what(), error.error());
}

NamesFindings checkSetupFile(const std::string& path, const FileOptions& options) try {
    NamesFindings findings;
    const platform::SharedFile file = openIfPresent(path, options);
    if (!file.isOpen()) return findings;
    const std::uint64_t size = file.size();
    const std::string holds = "bl_setup.dat: the file holds " + std::to_string(size) +
                              " bytes, not one record of " + std::to_string(setupRecordSize);
    // A kill while the file was first written leaves it short; the next
    // start rewrites it with the defaults.
    if (size < setupRecordSize)
        findings.notes.push_back(holds + "; the next start rewrites it with the defaults");
    else if (size > setupRecordSize)
        findings.faults.push_back(holds);
    return findings;
} catch (const platform::FileError& error) {
    throw CheckUnreadable(path + ": " + platform::errorText(error.error()));
}

} // namespace store

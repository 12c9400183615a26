#include "store/names_check.h"

#include <cerrno>
#include <sstream>

#include "platform/file_error.h"
#include "platform/shared_file.h"
#include "store/little_endian.h"
#include "store/names_file.h"

namespace store {

namespace {

template <class... Parts> std::string line(const Parts&... parts) {
    std::ostringstream text;
    text << "bl_names.dat: ";
    (text << ... << parts);
    return text.str();
}

} // namespace

NamesFindings checkNamesFile(const std::string& path, const FileOptions& options) try {
    NamesFindings findings;
    platform::SharedFile file =
        platform::SharedFile::tryOpen(path, platform::OpenMode::readOnly, *options.sys);
    if (!file.isOpen()) {
        if (errno == ENOENT) return findings;
        throw platform::FileError("opening " + path, errno);
    }
    const std::uint64_t size = file.size();
    sle16 stored;
    if (size < accountCountSize || file.readAt(0, platform::bytesOf(stored)) < accountCountSize) {
        if (size > 0)
            findings.notes.push_back(line("a count cut short; the next log-in writes it"));
        return findings;
    }
    const std::int64_t count = stored;
    const std::uint64_t whole = (size - accountCountSize) / accountRecordSize;
    const std::uint64_t part = (size - accountCountSize) % accountRecordSize;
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
    return findings;
} catch (const platform::FileError& error) {
    throw NamesFileError(error.what(), error.error());
}

} // namespace store

#include "notifier/note_compaction.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

#include "notifier/note_reader.h"
#include "notifier/notices.h"
#include "platform/directory_sync.h"
#include "platform/file_error.h"

namespace notifier {

namespace {

std::string describe(const std::string& what, int error) {
    return what + ": " + platform::errorText(error);
}

// The new note file until it has replaced the old one: removed again on every
// path that does not end in the rename.
class PendingFile {
  public:
    PendingFile(std::string pathTemplate, platform::SysCalls& sys)
        : path_(std::move(pathTemplate)), sys_(sys) {
        fd_ = sys_.mkstemp(path_.data());
    }
    ~PendingFile() {
        const bool made = created();
        closeFd();
        if (made && !renamed_) sys_.unlink(path_.c_str());
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    bool created() const { return fd_ >= 0 || closed_; }
    const std::string& path() const { return path_; }

    // Others must be able to append to the new file as to the old one: it
    // gets the old one's permission bits and, where we may give it, its group
    // (otherwise it keeps ours).
    bool takeAccessOf(const struct stat& original) {
        if (sys_.fchmod(fd_, original.st_mode & 0777) != 0) return false;
        [[maybe_unused]] const int ignored =
            sys_.fchown(fd_, static_cast<uid_t>(-1), original.st_gid);
        return true;
    }

    bool write(const std::byte* data, std::size_t length) {
        while (length > 0) {
            const ssize_t n = sys_.pwrite(fd_, data, length, static_cast<off_t>(written_));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (n == 0) errno = EIO;
                return false;
            }
            data += n;
            length -= static_cast<std::size_t>(n);
            written_ += static_cast<std::uint64_t>(n);
        }
        return true;
    }

    bool finish() {
        if (sys_.fdatasync(fd_) != 0) return false;
        return closeFd();
    }

    bool replace(const std::string& target) {
        if (sys_.rename(path_.c_str(), target.c_str()) != 0) return false;
        renamed_ = true;
        return true;
    }

  private:
    bool closeFd() {
        if (fd_ < 0) return true;
        const int fd = fd_;
        fd_ = -1;
        closed_ = true;
        return sys_.close(fd) == 0;
    }

    std::string path_;
    platform::SysCalls& sys_;
    int fd_ = -1;
    bool closed_ = false;
    bool renamed_ = false;
    std::uint64_t written_ = 0;
};

// Needs the note lock held on file. Answers false with errno set.
bool copySurvivors(const platform::SharedFile& file, std::uint16_t account, PendingFile& out) {
    constexpr std::size_t blockBytes = recordsPerBlock * store::noteRecordSize;
    std::vector<std::byte> kept;
    kept.reserve(blockBytes);
    bool ok = true;
    forEachNote(file, [&](store::NoteRecord& note, std::uint64_t) {
        if (!ok || !survivesCompaction(note, account)) return;
        const auto bytes = platform::bytesOf(note);
        kept.insert(kept.end(), bytes.begin(), bytes.end());
        if (kept.size() >= blockBytes) {
            ok = out.write(kept.data(), kept.size());
            kept.clear();
        }
    });
    return ok && out.write(kept.data(), kept.size());
}

// How old a compaction's new file must be before it counts as left behind by
// a compaction that died: older than any compaction takes.
constexpr std::time_t leftoverAge = 60;

// A directory listing, closed on every path.
class Listing {
  public:
    Listing(const std::string& dir, platform::SysCalls& sys)
        : sys_(sys), dir_(sys.opendir(dir.c_str())) {}
    ~Listing() {
        if (dir_ != nullptr) sys_.closedir(dir_);
    }
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;
    bool isOpen() const { return dir_ != nullptr; }
    const dirent* next() { return sys_.readdir(dir_); }

  private:
    platform::SysCalls& sys_;
    DIR* dir_;
};

// Removes the new files of compactions that died before their rename
// ("bl_note.dat.XXXXXX" beside the note file), once they are a minute old.
// Needs the note lock held, so no other compaction is writing one; the file
// that is the note file now (noteFile) is never touched. Best effort: what
// cannot be removed stays for the next compaction.
void removeLeftovers(const std::string& notePath, const struct stat& noteFile,
                     platform::SysCalls& sys) {
    const std::size_t slash = notePath.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : notePath.substr(0, slash + 1);
    const std::string prefix =
        (slash == std::string::npos ? notePath : notePath.substr(slash + 1)) + ".";
    Listing listing(dir, sys);
    if (!listing.isOpen()) return;
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = listing.next()) {
        const std::string_view name = entry->d_name;
        // mkstemp's six characters follow the prefix.
        if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) continue;
        const std::string path = (slash == std::string::npos ? "" : dir) + std::string(name);
        struct stat info {};
        if (sys.lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (info.st_dev == noteFile.st_dev && info.st_ino == noteFile.st_ino) continue;
        if (now - info.st_mtime < leftoverAge) continue;
        sys.unlink(path.c_str());
    }
}

} // namespace

CompactionResult compactNoteFile(const std::string& notePath, std::uint16_t account,
                                 const store::FileOptions& options) {
    platform::SysCalls& sys = *options.sys;
    platform::SharedFile file;
    platform::RangeLock lock;
    try {
        if (store::lockCurrentNoteFile(file, lock, notePath, platform::OpenMode::existing,
                                       options) == store::Outcome::busy) {
            return {false, "the note file stayed locked by another workstation"};
        }
    } catch (const store::NoteOpenError& error) {
        if (error.error() == ENOENT) return {};
        return {false, describe(error.what(), error.error())};
    } catch (const store::NoteFileError& error) {
        return {false, describe(error.what(), error.error())};
    }

    struct stat original {};
    if (sys.fstat(file.fd(), &original) != 0) return {false, describe(notePath, errno)};
    removeLeftovers(notePath, original, sys);

    PendingFile next(notePath + ".XXXXXX", sys);
    if (!next.created()) return {false, describe("cannot create " + next.path(), errno)};
    if (!next.takeAccessOf(original))
        return {false, describe("cannot share " + next.path(), errno)};
    try {
        if (!copySurvivors(file, account, next)) {
            return {false, describe("cannot write " + next.path(), errno)};
        }
    } catch (const platform::FileError& error) {
        return {false, error.what()};
    }
    if (!next.finish()) return {false, describe("cannot write " + next.path(), errno)};
    if (!next.replace(notePath)) {
        return {false, describe("cannot rename " + next.path() + " to " + notePath, errno)};
    }
    // Notes are appended to the new file from now on; a crash that undid the
    // rename would lose them with it.
    if (!platform::syncDirectoryOf(notePath, sys))
        return {true, describe("the directory of " + notePath + " was not saved", errno)};
    return {true, {}};
}

} // namespace notifier

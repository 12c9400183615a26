#include "platform/shared_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__)
#include <sys/vfs.h>
#else
#include <sys/mount.h>
#include <sys/param.h>
#endif

#include <algorithm>
#include <cerrno>
#include <limits>
#include <new>

#include "platform/directory_sync.h"
#include "platform/file_error.h"
#include "platform/internal/local_file_system.h"
#include "platform/lock_table.h"

namespace platform {

namespace {

constexpr std::uint64_t maxOffset = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
// One transfer never asks for more than this, so its result fits ssize_t.
constexpr std::size_t maxChunk = std::size_t{1} << 30;
// Opens retried after a create lost its race with another machine's.
constexpr int maxCreateRaces = 8;

// The statfs type of the file system holding fd, or 0 when it cannot be told.
unsigned long fileSystemTypeOf(SysCalls& sys, int fd) {
    struct statfs info {};
    if (sys.fstatfs(fd, &info) != 0) return 0;
    return static_cast<unsigned long>(info.f_type);
}

int openFlags(OpenMode mode) {
    switch (mode) {
    case OpenMode::existing:
        return O_RDWR;
    case OpenMode::createIfMissing:
        return O_RDWR | O_CREAT;
    case OpenMode::readOnly:
        return O_RDONLY;
    case OpenMode::appendOnly:
        return O_WRONLY | O_APPEND | O_CREAT;
    }
    return O_RDWR;
}

// Data files are regular files. O_NOFOLLOW refuses a symbolic link planted
// under a data file's name (it would send our writes into whatever file it
// names); O_NONBLOCK keeps a FIFO or device from hanging the open. Once the
// file is known to be regular the flag is taken off again.
int checkRegular(SysCalls& sys, int fd, struct stat& info) {
    if (sys.fstat(fd, &info) != 0) return errno;
    if (!S_ISREG(info.st_mode)) return notRegularFileError;
    const int flags = sys.fcntlFlags(fd, F_GETFL, 0);
    if (flags < 0 || sys.fcntlFlags(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) return errno;
    return 0;
}

void checkSpan(const std::string& action, const std::string& path, std::uint64_t offset,
               std::size_t size) {
    if (offset > maxOffset || size > maxOffset - offset)
        throw FileError(action + " " + path, EOVERFLOW);
}

// Opens path with flags, retrying EINTR. Without O_EXCL a create never
// refuses an existing file, yet a network client whose lookup missed a file
// another machine was creating that instant gets EEXIST back from the
// server. Opened again, the lookup finds it; the bound keeps a file system
// that always answers so from holding us.
int openRetrying(SysCalls& sys, const std::string& path, int flags) {
    int fd;
    int createRaces = 0;
    do {
        fd = sys.open(path.c_str(), flags, 0666);
    } while (fd < 0 && (errno == EINTR || (errno == EEXIST && (flags & O_CREAT) != 0 &&
                                           ++createRaces <= maxCreateRaces)));
    return fd;
}

// Opens path, creating it when the mode says so and it is missing. A new
// file's name survives a power loss only once its directory is flushed:
// after a create the directory is flushed, and a flush that fails fails the
// open. The file is looked for first without O_CREAT, so only a missing
// file costs the flush (and one open more).
int openOrCreate(SysCalls& sys, const std::string& path, int flags) {
    const bool creates = (flags & O_CREAT) != 0;
    int fd = openRetrying(sys, path, creates ? flags & ~O_CREAT : flags);
    if (fd >= 0 || !creates || errno != ENOENT) return fd;
    fd = openRetrying(sys, path, flags);
    if (fd < 0) return fd;
    bool synced = false;
    try {
        synced = syncDirectoryOf(path, sys);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
    }
    if (synced) return fd;
    const int error = errno;
    sys.close(fd);
    errno = error;
    return -1;
}

} // namespace

SharedFile::SharedFile(SharedFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), sys_(other.sys_),
      mode_(other.mode_), onNetwork_(other.onNetwork_),
      fileSystemType_(other.fileSystemType_.exchange(notAsked)) {}

SharedFile& SharedFile::operator=(SharedFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        sys_ = other.sys_;
        mode_ = other.mode_;
        onNetwork_ = other.onNetwork_;
        fileSystemType_ = other.fileSystemType_.exchange(notAsked);
    }
    return *this;
}

SharedFile::~SharedFile() {
    close();
}

SharedFile SharedFile::open(const std::string& path, OpenMode mode, SysCalls& sys) {
    SharedFile file = tryOpen(path, mode, sys);
    if (!file) {
        const int error = errno;
        throw FileError("opening " + path, error);
    }
    return file;
}

SharedFile SharedFile::tryOpen(const std::string& path, OpenMode mode, SysCalls& sys) noexcept {
    const int fd = openOrCreate(sys, path, openFlags(mode) | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        // O_NOFOLLOW answers ELOOP for a final symbolic link, a write open
        // EISDIR for a directory and ENXIO for a FIFO nobody reads.
        if (errno == ELOOP || errno == EISDIR || errno == ENXIO) errno = notRegularFileError;
        return SharedFile();
    }
    struct stat info {};
    if (int error = checkRegular(sys, fd, info); error != 0) {
        sys.close(fd);
        errno = error;
        return SharedFile();
    }
    try {
        SharedFile file(fd, path, &sys, mode);
        const unsigned long type = fileSystemTypeOf(sys, fd);
        if (type != 0) file.fileSystemType_.store(type, std::memory_order_relaxed);
        // The mount table names every local type local too, so it is read
        // only for the others.
        file.onNetwork_ = !isLocalFileSystemType(type) && sys.onNetworkFileSystem(info.st_dev);
        return file;
    } catch (...) { // copying the path ran out of memory
        sys.close(fd);
        errno = ENOMEM;
        return SharedFile();
    }
}

unsigned long SharedFile::fileSystemType() const noexcept {
    const unsigned long known = fileSystemType_.load(std::memory_order_relaxed);
    if (known != notAsked) return known;
    if (!isOpen()) return 0;
    const unsigned long type = fileSystemTypeOf(*sys_, fd_);
    if (type == 0) return 0; // asked again next time
    fileSystemType_.store(type, std::memory_order_relaxed);
    return type;
}

std::size_t SharedFile::readAt(std::uint64_t offset, std::span<std::byte> buffer) const {
    checkSpan("reading", path_, offset, buffer.size());
    // A network client may keep pages of the file that another machine has
    // rewritten since: dropped first, the read goes to the file system. The
    // kernel drops only the whole pages (or larger folios) inside a range,
    // and a record rarely fills one, so the advice covers the whole file.
    // Only advice: a refusal changes nothing.
    if (onNetwork_ && !buffer.empty()) sys_->fadvise(fd_, 0, 0, POSIX_FADV_DONTNEED);
    std::size_t done = 0;
    while (done < buffer.size()) {
        const std::size_t want = std::min(buffer.size() - done, maxChunk);
        const ssize_t got =
            sys_->pread(fd_, buffer.data() + done, want, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR) continue;
            throw FileError("reading " + path_, errno);
        }
        if (got == 0) break; // the end of the file
        done += static_cast<std::size_t>(got);
    }
    return done;
}

void SharedFile::writeAt(std::uint64_t offset, std::span<const std::byte> data) {
    checkSpan("writing", path_, offset, data.size());
    std::size_t done = 0;
    while (done < data.size()) {
        const std::size_t want = std::min(data.size() - done, maxChunk);
        const ssize_t put =
            sys_->pwrite(fd_, data.data() + done, want, static_cast<off_t>(offset + done));
        if (put < 0) {
            if (errno == EINTR) continue;
            throw FileError("writing " + path_, errno);
        }
        // A write that makes no progress would be retried for ever; the file
        // system only does that when it has no room left.
        if (put == 0) throw FileError("writing " + path_, ENOSPC);
        done += static_cast<std::size_t>(put);
    }
}

void SharedFile::append(std::span<const std::byte> data) {
    if (mode_ != OpenMode::appendOnly) {
        writeAt(size(), data);
        return;
    }
    std::size_t done = 0;
    while (done < data.size()) {
        const std::size_t want = std::min(data.size() - done, maxChunk);
        const ssize_t put = sys_->write(fd_, data.data() + done, want);
        if (put < 0) {
            if (errno == EINTR) continue;
            throw FileError("appending to " + path_, errno);
        }
        if (put == 0) throw FileError("appending to " + path_, ENOSPC);
        done += static_cast<std::size_t>(put);
    }
}

void SharedFile::flush() {
    while (sys_->fdatasync(fd_) != 0) {
        if (errno != EINTR) throw FileError("saving " + path_, errno);
    }
}

std::uint64_t SharedFile::size() const {
    // A seek to the end, not a stat: a stat asks for the file's times, and a
    // file whose times were asked for is given fine-grained ones by its next
    // write, whose inode then goes to the disk with the next flush of any file
    // near it (a second write, and wait, in every change's flush). Every read
    // and write here is positioned (or O_APPEND), so the offset the seek
    // moves is never used; a network client revalidates the length for it as
    // for a stat.
    const off_t end = sys_->lseek(fd_, 0, SEEK_END);
    if (end < 0) throw FileError("measuring " + path_, errno);
    return static_cast<std::uint64_t>(end);
}

void SharedFile::truncate(std::uint64_t length) {
    checkSpan("cutting", path_, length, 0);
    while (sys_->ftruncate(fd_, static_cast<off_t>(length)) != 0) {
        if (errno != EINTR) throw FileError("cutting " + path_, errno);
    }
}

bool SharedFile::isSameFileAs(const std::string& path) const {
    struct stat mine {
    }, named{};
    if (!isOpen() || sys_->fstat(fd_, &mine) != 0) return false;
    // A stat of the name may be answered from a network client's cache,
    // after another machine renamed a new file over it; opening the name
    // makes the file system say which file it names now.
    const SharedFile again = tryOpen(path, OpenMode::readOnly, *sys_);
    if (again.isOpen()) {
        if (sys_->fstat(again.fd_, &named) != 0) return false;
    } else if (errno != EACCES || sys_->stat(path.c_str(), &named) != 0) {
        return false; // a file we may write but not read: its name's stat is all there is
    }
    return mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
}

void SharedFile::close() noexcept {
    if (fd_ < 0) return;
    closeSharedHandle(std::exchange(fd_, -1), *sys_);
}

} // namespace platform

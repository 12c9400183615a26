/*
 * Passes each virtual call straight to the operating system without retrying, so callers handle
 * EINTR and short counts themselves. The class holds no state, and one shared instance serves the
 * whole process.
 */
#include "platform/sys_calls.h"

#include <fcntl.h>
#include <unistd.h>

#if defined(__linux__)
#include <sys/stat.h>
#include <sys/vfs.h>
#else
#include <sys/mount.h>
#include <sys/param.h>
#endif

#include <cstdio>
#include <cstdlib>

#include "platform/mount_info.h"

namespace platform {

// The leading :: is needed here: a plain open would find this member again and recurse without
// end. mode counts only when flags ask for creation.
int SysCalls::open(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}
int SysCalls::close(int fd) {
    return ::close(fd);
}
// Reads at offset without moving the descriptor's position, so it does not disturb write or lseek.
ssize_t SysCalls::pread(int fd, void* buf, std::size_t count, off_t offset) {
    return ::pread(fd, buf, count, offset);
}
ssize_t SysCalls::pwrite(int fd, const void* buf, std::size_t count, off_t offset) {
    return ::pwrite(fd, buf, count, offset);
}
ssize_t SysCalls::write(int fd, const void* buf, std::size_t count) {
    return ::write(fd, buf, count);
}
// fcntl is variadic, so the compiler cannot check its third argument; separate pointer and int
// forms keep that type explicit.
int SysCalls::fcntlLock(int fd, int command, struct flock* lock) {
    return ::fcntl(fd, command, lock);
}
int SysCalls::fcntlFlags(int fd, int command, int flags) {
    return ::fcntl(fd, command, flags);
}
int SysCalls::fdatasync(int fd) {
#if defined(__APPLE__)
    return ::fsync(fd); // no fdatasync there; fsync is the stronger promise
#else
    return ::fdatasync(fd);
#endif
}
int SysCalls::fsync(int fd) {
    return ::fsync(fd);
}
int SysCalls::fstat(int fd, struct stat* info) {
    return ::fstat(fd, info);
}
off_t SysCalls::lseek(int fd, off_t offset, int whence) {
    return ::lseek(fd, offset, whence);
}
int SysCalls::stat(const char* path, struct stat* info) {
    return ::stat(path, info);
}
int SysCalls::lstat(const char* path, struct stat* info) {
    return ::lstat(path, info);
}
int SysCalls::fstatfs(int fd, struct statfs* info) {
    return ::fstatfs(fd, info);
}
int SysCalls::faccessat(int dirFd, const char* path, int mode, int flags) {
    return ::faccessat(dirFd, path, mode, flags);
}
int SysCalls::ftruncate(int fd, off_t length) {
    return ::ftruncate(fd, length);
}
int SysCalls::fchmod(int fd, mode_t mode) {
    return ::fchmod(fd, mode);
}
int SysCalls::fchown(int fd, uid_t owner, gid_t group) {
    return ::fchown(fd, owner, group);
}
// Overwrites the trailing XXXXXX of pathTemplate with the name chosen, so it must be a writable
// array, not a literal.
int SysCalls::mkstemp(char* pathTemplate) {
    return ::mkstemp(pathTemplate);
}
int SysCalls::rename(const char* from, const char* to) {
    return std::rename(from, to);
}
int SysCalls::unlink(const char* path) {
    return ::unlink(path);
}
int SysCalls::mkdir(const char* path, mode_t mode) {
    return ::mkdir(path, mode);
}
DIR* SysCalls::opendir(const char* path) {
    return ::opendir(path);
}
// nullptr also means failure; to tell it from the end, set errno to 0 beforehand.
dirent* SysCalls::readdir(DIR* directory) {
    return ::readdir(directory);
}
int SysCalls::closedir(DIR* directory) {
    return ::closedir(directory);
}

int SysCalls::fadvise(int fd, off_t offset, off_t length, int advice) {
#if defined(POSIX_FADV_DONTNEED)
    return ::posix_fadvise(fd, offset, length, advice);
#else
    (void)fd, (void)offset, (void)length, (void)advice;
    // Advice is only a hint, so ignoring it counts as success.
    return 0;
#endif
}
// Passes itself on, so the lookup receives a test's replacement too.
bool SysCalls::onNetworkFileSystem(dev_t device) {
    return platform::onNetworkFileSystem(device, *this);
}

// Built on first use, so other static initialisers may call it.
SysCalls& SysCalls::real() {
    static SysCalls calls;
    return calls;
}

} // namespace platform

#pragma once
// The one interface through which the file layer makes its system calls.
// Tests replace it to inject EINTR, short reads and writes, ENOSPC and EIO.
// Every call returns what the system call returns and leaves errno set.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

struct statfs;

namespace platform {

class SysCalls {
  public:
    virtual ~SysCalls() = default;
    virtual int open(const char* path, int flags, mode_t mode);
    virtual int close(int fd);
    virtual ssize_t pread(int fd, void* buf, std::size_t count, off_t offset);
    virtual ssize_t pwrite(int fd, const void* buf, std::size_t count, off_t offset);
    // write at the current position: with O_APPEND, at the end of the file.
    virtual ssize_t write(int fd, const void* buf, std::size_t count);
    // fcntl with a struct flock argument (F_OFD_SETLK, F_SETLK, F_OFD_GETLK, ...).
    virtual int fcntlLock(int fd, int command, struct flock* lock);
    // fcntl with an int argument, or none (F_GETFL, F_SETFL, ...).
    virtual int fcntlFlags(int fd, int command, int flags);
    virtual int fdatasync(int fd);
    // fsync, for a directory: a rename in it survives a crash.
    virtual int fsync(int fd);
    virtual int fstat(int fd, struct stat* info);
    // lseek; SEEK_END with offset 0 answers the file's length without
    // asking for its times (see SharedFile::size).
    virtual off_t lseek(int fd, off_t offset, int whence);
    virtual int stat(const char* path, struct stat* info);
    virtual int lstat(const char* path, struct stat* info);
    // fstatfs: which kind of file system holds the file.
    virtual int fstatfs(int fd, struct statfs* info);
    // faccessat: whether the process may use path as mode asks.
    virtual int faccessat(int dirFd, const char* path, int mode, int flags);
    virtual int ftruncate(int fd, off_t length);
    virtual int fchmod(int fd, mode_t mode);
    virtual int fchown(int fd, uid_t owner, gid_t group);
    virtual int mkstemp(char* pathTemplate);
    virtual int rename(const char* from, const char* to);
    virtual int unlink(const char* path);
    virtual int mkdir(const char* path, mode_t mode);
    // A directory's listing: readdir answers nullptr at its end.
    virtual DIR* opendir(const char* path);
    virtual dirent* readdir(DIR* directory);
    virtual int closedir(DIR* directory);
    // posix_fadvise; answers 0 or the error number, as it does.
    virtual int fadvise(int fd, off_t offset, off_t length, int advice);
    // Not a system call: whether files of device lie on a network file
    // system, from the mount table. Tests say which files are shared.
    virtual bool onNetworkFileSystem(dev_t device);

    // The process-wide real system calls.
    static SysCalls& real();
};

} // namespace platform

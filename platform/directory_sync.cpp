/*
 * Flushes the directory entry of a file by opening its parent directory and calling fsync on it,
 * repeating either call when a signal interrupts it.
 */
#include "platform/directory_sync.h"

#include <fcntl.h>

#include <cerrno>

namespace platform {

bool syncDirectoryOf(const std::string& path, SysCalls& sys) {
    const std::size_t slash = path.rfind('/');
    // "a/b" gives "a", "/b" gives "/" and "b" gives ".".
    const std::string dir = slash == std::string::npos ? "."
                            : slash == 0               ? "/"
                                                       : path.substr(0, slash);
    int fd;
    do {
        fd = sys.open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    int result;
    do {
        result = sys.fsync(fd);
    } while (result != 0 && errno == EINTR);
    // Closing may overwrite errno, which the caller reads after a failed flush.
    const int error = errno;
    sys.close(fd);
    errno = error;
    return result == 0;
}

} // namespace platform

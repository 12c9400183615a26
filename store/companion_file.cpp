/*
 * Creates the file exclusively when it is missing, then opens it by path in the same way whether
 * this process or another one created it.
 */
#include "store/companion_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <new>

#include "platform/directory_sync.h"

namespace store {

platform::SharedFile openCompanionFile(const std::string& path, const platform::SharedFile& like,
                                       platform::SysCalls& sys) noexcept {
    struct stat info {};
    // Only the permission bits are kept: an st_mode of 0100640 gives 0640.
    const mode_t mode =
        sys.fstat(like.fd(), &info) == 0 ? (info.st_mode & 0777) : static_cast<mode_t>(0666);
    const int fd = sys.open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0) {
        sys.fchmod(fd, mode);
        sys.close(fd);
        try {
            if (!platform::syncDirectoryOf(path, sys)) return {};
        } catch (const std::bad_alloc&) {
            // Let out of this noexcept function, the exception would end the process.
            errno = ENOMEM;
            return {};
        }
    } else if (errno != EEXIST) {
        return {};
    }
    return platform::SharedFile::tryOpen(path, platform::OpenMode::existing, sys);
}

} // namespace store

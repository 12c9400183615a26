/*
 * Passes file-changing calls on to the real ones until the chosen point is reached. Each override
 * first calls strikes, which counts the point and may end the process, then checks for a failure,
 * then for a torn call, and otherwise forwards. The order matters: failing reads the count that
 * strikes has just raised.
 */
#include "platform/faulty_sys_calls.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <initializer_list>

namespace platform {

namespace {

[[noreturn]] void die() {
    ::raise(SIGKILL);
    ::_exit(137); // not reached
}

} // namespace

bool FaultySysCalls::strikes() {
    ++points_;
    // True at one point only. A dead disk goes on failing because failing asks struck, which stays
    // true from that point: armed at 3, calls 1 and 2 pass, 3 and 4 fail.
    if (at_ <= 0 || points_ != at_) return false;
    if (fault_ == Fault::kill) die();
    return fault_ != Fault::none;
}

ssize_t FaultySysCalls::pwrite(int fd, const void* buf, std::size_t count, off_t offset) {
    const bool strike = strikes();
    if (failing(strike)) return errno = EIO, -1;
    if (strike && fault_ == Fault::torn) {
        // Half is rounded down, so a 19-byte record leaves 9 bytes in the file before the process
        // dies.
        SysCalls::pwrite(fd, buf, count / 2, offset);
        die();
    }
    return SysCalls::pwrite(fd, buf, count, offset);
}

ssize_t FaultySysCalls::write(int fd, const void* buf, std::size_t count) {
    const bool strike = strikes();
    if (failing(strike)) return errno = EIO, -1;
    if (strike && fault_ == Fault::torn) {
        SysCalls::write(fd, buf, count / 2);
        die();
    }
    return SysCalls::write(fd, buf, count);
}

int FaultySysCalls::fdatasync(int fd) {
    const bool strike = strikes();
    if (failing(strike)) return errno = EIO, -1;
    // A flush has no half to carry out, so the process dies before it.
    if (strike && fault_ == Fault::torn) die();
    return SysCalls::fdatasync(fd);
}

int FaultySysCalls::fsync(int fd) {
    const bool strike = strikes();
    if (failing(strike)) return errno = EIO, -1;
    if (strike && fault_ == Fault::torn) die();
    return SysCalls::fsync(fd);
}

int FaultySysCalls::ftruncate(int fd, off_t length) {
    const bool strike = strikes();
    if (failing(strike)) return errno = EIO, -1;
    if (strike && fault_ == Fault::torn) die();
    return SysCalls::ftruncate(fd, length);
}

bool parseFault(const char* text, Fault& fault) {
    // Matching against faultName keeps one set of spellings for both directions; fault is left
    // untouched when nothing matches.
    for (Fault f : {Fault::none, Fault::kill, Fault::torn, Fault::error, Fault::dead}) {
        if (std::strcmp(text, faultName(f)) == 0) {
            fault = f;
            return true;
        }
    }
    return false;
}

const char* faultName(Fault fault) {
    switch (fault) {
    case Fault::none:
        return "none";
    case Fault::kill:
        return "kill";
    case Fault::torn:
        return "torn";
    case Fault::error:
        return "error";
    case Fault::dead:
        return "dead";
    }
    return "none";
}

} // namespace platform

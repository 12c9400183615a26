#pragma once
// Reading a worker's report from its pipe: the benches that fork workers
// read each report whole.

#include <unistd.h>

#include <cstddef>

namespace bench_support {

// Reads length bytes into into; false at an early end or an error.
inline bool readAll(int fd, void* into, std::size_t length) {
    auto* at = static_cast<char*>(into);
    while (length > 0) {
        const ssize_t n = read(fd, at, length);
        if (n <= 0) return false;
        at += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace bench_support

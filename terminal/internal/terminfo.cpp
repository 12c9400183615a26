// Looks up strings with tigetstr, which needs curses to have set up a terminal first, and writes
// bytes straight to a descriptor, past curses' buffer.
#define NCURSES_WIDECHAR 1

#include "terminal/internal/terminfo.h"

#include <curses.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::string capability(const char* name) {
    const char* s = tigetstr(name);
    // Null means the capability is absent, -1 that the name is no string capability.
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
    std::string out;
    for (const char* p = s; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end != nullptr) {
                // The loop's ++p then steps past '>'; an unclosed "$<" is copied as text.
                p = end;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

void writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // Zero also stops, so a write without progress cannot loop forever.
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

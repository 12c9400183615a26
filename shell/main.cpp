#include <malloc.h>

#include <string_view>
#include <vector>

#include "platform/environment.h"
#include "shell/ballorum_main.h"

int main(int argc, char** argv) {
    // Large buffers that live briefly (the names file's records at log-in,
    // the password hash's work area) are mapped apart and go back to the
    // system when freed: a fixed threshold keeps the allocator from raising
    // it after the first such buffer and keeping the rest in the heap.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return runBallorum(args, platform::Environment::process());
}

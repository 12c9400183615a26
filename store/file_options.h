#pragma once
// How a data file reaches the system: the calls it makes (tests replace them
// to inject failures) and how long it waits for a lock another workstation
// holds. Every data file takes one, as the last argument of the call that
// opens or uses it; the workstation owns the one the whole program uses.

#include "platform/range_lock.h"
#include "platform/sys_calls.h"

namespace store {

struct FileOptions {
    platform::SysCalls* sys = &platform::SysCalls::real();
    platform::WaitPolicy lockWait{};
};

} // namespace store

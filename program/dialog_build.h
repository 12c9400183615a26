#pragma once
// Building a dialog: when memory runs out the program cannot go on, and ends
// at once with its own exit code.

#include <memory>
#include <new>
#include <utility>

#include "platform/program_exit.h"
#include "program/exit_codes.h"

// Answers build(); a std::bad_alloc on the way ends the program.
template <class Build> auto buildDialog(Build&& build) {
    try {
        return std::forward<Build>(build)();
    } catch (const std::bad_alloc&) {
        throw platform::ProgramExit{dialogAllocationExitCode};
    }
}

// Builds a view and inserts it into group, which then owns it.
template <class View, class Group, class... Args> View* addView(Group& group, Args&&... args) {
    auto view = std::make_unique<View>(std::forward<Args>(args)...);
    group.insert(view.get());
    return view.release();
}

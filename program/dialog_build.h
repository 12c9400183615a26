#pragma once
// The one way to build and run a dialog. buildDialog runs the code that
// makes the dialog and inserts its views with addView; when memory runs out
// the program cannot go on, and ends at once with its own exit code.
// runDialog runs it modally on the desktop:
//
//   NameDialog d = buildDialog(buildNameDialog);
//   if (runDialog(app, *d.dialog) == cmCancel) abandonLogIn();

#include <memory>
#include <new>
#include <utility>

#include "platform/program_exit.h"
#include "program/exit_codes.h"
#include "tv/types.h"

class TDialog;
class TProgram;

// Answers build(); a std::bad_alloc on the way ends the program with
// exitCode.
template <class Build> auto buildDialog(Build&& build, int exitCode = dialogAllocationExitCode) {
    try {
        return std::forward<Build>(build)();
    } catch (const std::bad_alloc&) {
        throw platform::ProgramExit{exitCode};
    }
}

// Builds a view and inserts it into group, which then owns it.
template <class View, class Group, class... Args> View* addView(Group& group, Args&&... args) {
    auto view = std::make_unique<View>(std::forward<Args>(args)...);
    group.insert(view.get());
    return view.release();
}

// Runs dialog modally on the desktop and answers the command that closed it.
// data, when given, is the dialog's data record: it goes into the views
// before the run and comes back from them after a run not ended by cancel.
// The caller keeps the dialog, to read its views or run it again.
ushort runDialog(TProgram& app, TDialog& dialog, void* data = nullptr);

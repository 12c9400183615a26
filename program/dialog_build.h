#pragma once
// The one way to build and run a dialog. buildDialog runs the code that
// makes the dialog and inserts its views with addView; when memory runs out
// the program cannot go on, and ends at once with its own exit code.
// runDialog runs it modally on the desktop:
//
//   NameDialog d = buildDialog(buildNameDialog);
//   if (runDialog(app, *d.dialog) == cmCancel) abandonLogIn();

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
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

namespace dialog_detail {
// Runs dialog with data, a record of size bytes; a record of another size
// than the dialog's views transfer is a fault of the program, thrown as
// std::logic_error before anything is written through it.
ushort runWithRecord(TProgram& app, TDialog& dialog, void* data, std::size_t size);
} // namespace dialog_detail

// Runs dialog modally on the desktop and answers the command that closed it.
// The caller keeps the dialog, to read its views or run it again.
ushort runDialog(TProgram& app, TDialog& dialog);

// As runDialog, with data the dialog's data record: it goes into the views
// before the run and comes back from them after a run not ended by cancel.
// Its size is checked against the dialog's dataSize() first.
template <class Data>
requires std::is_trivially_copyable_v<Data> &&(!std::is_pointer_v<Data>)ushort
    runDialog(TProgram& app, TDialog& dialog, Data& data) {
    return dialog_detail::runWithRecord(app, dialog, &data, sizeof data);
}

/*
 * Shows an elect file failure, then ends the program with a code chosen by its dynamic type.
 */
#include "program/elect_failure_box.h"

#include "platform/program_exit.h"
#include "program/exit_codes.h"
#include "tv/msgbox.h"

int exitCodeOf(const store::ElectFailure& failure) noexcept {
    // The pointer cast answers null on a mismatch instead of throwing.
    return dynamic_cast<const store::ElectOpenError*>(&failure) != nullptr
               ? electCreateFailureExitCode
               : electFailureExitCode;
}

void failElect(TProgram& app, const store::ElectFailure& failure) {
    messageBox(app, failure.what(), mfError | mfOKButton);
    throw platform::ProgramExit{exitCodeOf(failure)};
}

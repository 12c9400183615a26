#include "program/elect_failure_box.h"

#include "platform/program_exit.h"
#include "tv/msgbox.h"

void failElect(TProgram& app, const store::ElectFailure& failure) {
    messageBox(app, failure.what(), mfError | mfOKButton);
    throw platform::ProgramExit{failure.exitCode()};
}

#include "program/dialog_build.h"

#include "tv/dialog.h"
#include "tv/program.h"

ushort runDialog(TProgram& app, TDialog& dialog, void* data) {
    return app.executeDialog(&dialog, data);
}

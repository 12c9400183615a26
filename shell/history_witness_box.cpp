/*
 * Shows the warning box only when the witness check answers true; the caller gets the same answer
 * and goes on once the box is closed.
 */
#include "shell/history_witness_box.h"

#include "store/history_file.h"
#include "store/history_witness.h"
#include "tv/msgbox.h"

bool warnOfChangedHistory(TProgram& app, const store::DataPaths& paths,
                          const platform::Environment& env, const store::FileOptions& options) {
    if (!store::witnessHistory(store::historyPathBeside(paths.electsPath), env, options))
        return false;
    messageBox(app,
               "The history was changed since this workstation last saw it. "
               "Ask the program manager to run blcheck.",
               mfWarning | mfOKButton);
    return true;
}

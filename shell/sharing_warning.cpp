/*
 * Checks the data directory at two levels: unusable locks end the program by an exception after an
 * error box, while a risky mount only brings a warning. In both, an empty text from the platform
 * check means nothing to report.
 */
#include "shell/sharing_warning.h"

#include "platform/lock_probe.h"
#include "platform/mount_info.h"
#include "platform/program_exit.h"
#include "program/exit_codes.h"
#include "tv/msgbox.h"

namespace {

std::optional<platform::MountInfo> mountOfDataDir(const std::string& dataDir,
                                                  const std::string& mountTable) {
    // An empty data directory means the current one, so the lookup gets a dot.
    return platform::mountOf(dataDir.empty() ? "." : dataDir, mountTable);
}

} // namespace

void refuseWithoutWorkingLocks(TProgram& app, const store::DataPaths& paths,
                               const std::string& mountTable, platform::SysCalls& sys) {
    const std::string why = platform::lockFailure(paths.dataDir, paths.setupPath, mountTable, sys);
    if (why.empty()) return;
    messageBox(app, why + "\n\nBallorum writes nothing there and ends now.", mfError | mfOKButton);
    throw platform::ProgramExit{locksUnusableExitCode};
}

bool warnOfUnsafeSharing(TProgram& app, const std::string& dataDir, const std::string& mountTable) {
    const std::optional<platform::MountInfo> mount = mountOfDataDir(dataDir, mountTable);
    // A directory whose mount is not found brings no warning.
    if (!mount) return false;
    const std::string risk = platform::sharingRisk(*mount);
    if (risk.empty()) return false;
    messageBox(app, risk, mfWarning | mfOKButton);
    return true;
}

#include "shell/sharing_warning.h"

#include "platform/mount_info.h"
#include "tv/msgbox.h"

bool warnOfUnsafeSharing(TProgram& app, const std::string& dataDir, const std::string& mountTable) {
    const std::optional<platform::MountInfo> mount =
        platform::mountOf(dataDir.empty() ? "." : dataDir, mountTable);
    if (!mount) return false;
    const std::string risk = platform::sharingRisk(*mount);
    if (risk.empty()) return false;
    messageBox(app, risk, mfWarning | mfOKButton);
    return true;
}

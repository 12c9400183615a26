#include "shell/vote_app.h"

#include "accounts/login.h"
#include "accounts/voter_dialogs.h"
#include "issues/issue_browse.h"
#include "issues/issue_creation.h"
#include "platform/shell_runner.h"
#include "shell/config_dialog.h"
#include "shell/date_time_view.h"
#include "shell/file_viewer.h"
#include "shell/hint_status_line.h"
#include "shell/history_witness_box.h"
#include "shell/info_panel.h"
#include "shell/menu_bar.h"
#include "shell/sharing_warning.h"
#include "store/setup_file.h"
#include "tv/menu_view.h"
#include "tv/msgbox.h"
#include "tv/status_line.h"
#include "tv/streams.h"

namespace {

TProgInit voteAppInit() {
    return TProgInit{createStatusLine, createMenuBar, TProgram::initDeskTop};
}

constexpr int panelRows = 9;
constexpr int tallRows = 50;

} // namespace

TVoteApp::TVoteApp(TScreen& screen, store::DataPaths paths, const platform::Environment& env,
                   const platform::Clock& clock, VoteAppSettings settings)
    : TApplication(screen, voteAppInit()), ws_(std::move(paths), clock, settings.fileOptions),
      env_(env), shellOutput_(settings.shellOutput) {
    ws_.passwordCost = settings.passwordCost;
    // Every data file is opened with these options, so every lock wait
    // keeps the screen alive (unless a test brought its own progress).
    if (!ws_.fileOptions.lockWait.progress)
        ws_.fileOptions.lockWait.progress = [this](std::chrono::milliseconds waited) {
            return lockNotice_.progress(waited);
        };
    // A lost or short setup file is made afresh here, at the start, with
    // the defaults that suit the accounts on file.
    ws_.setup = store::loadSetup(
        ws_.paths.setupPath, store::namesFileHoldsAccounts(ws_.paths.namesPath, ws_.fileOptions),
        ws_.fileOptions);

    streamTypes().registerType(TFileViewer::streamName, [this] { return new TFileViewer(this); });

    // The panel spans the screen's width (its texts keep their columns), so
    // a wide terminal shows no desktop beside it.
    infoPanel = new TInfoPanel(TRect(0, 0, deskTop->size.x, panelRows), ws_);
    infoPanel->growMode = gfGrowHiX;
    deskTop->insert(infoPanel);
    dateTimeView = new TDateTimeView(TDateTimeView::boundsIn(deskTop->size.x), ws_.clock);
    deskTop->insert(dateTimeView);
    ws_.redrawInfoPanel = [this] { infoPanel->drawView(); };
    // However the read-me window goes (its close box, a key), it is gone.
    deskTop->onRemove = [this](TView* v) {
        if (v == readMeViewer) readMeViewer = nullptr;
    };

    connectCommands();
    refuseWithoutWorkingLocks(*this, ws_.paths, settings.mountTable, *ws_.fileOptions.sys);
    warnOfUnsafeSharing(*this, ws_.paths.dataDir, settings.mountTable);
    logInAndShow();
}

TVoteApp::~TVoteApp() {
    ws_.redrawInfoPanel = [] {};
    if (deskTop != nullptr) deskTop->onRemove = nullptr;
}

void TVoteApp::connectCommands() {
    const auto browse = [this](ScanKind kind) {
        return [this, kind] { browseIssues(*this, ws_, kind); };
    };
    commandTable_.connect(cmIssuesAll, browse(ScanKind::all));
    commandTable_.connect(cmIssuesOpen, browse(ScanKind::open));
    commandTable_.connect(cmIssuesClosed, browse(ScanKind::closed));
    commandTable_.connect(cmIssuesSettled, browse(ScanKind::settled));
    commandTable_.connect(cmIssuesCurrent, browse(ScanKind::current));
    commandTable_.connect(cmIssuesYours, browse(ScanKind::yours));
    commandTable_.connect(cmIssuesReferee, browse(ScanKind::referee));
    commandTable_.connect(cmIssuesHistory, browse(ScanKind::history));
    commandTable_.connect(cmVoterDisplay, [this] { showVoter(*this, ws_); });
    commandTable_.connect(cmVoterEdit, [this] { editVoter(*this, ws_); });
    commandTable_.connect(cmConfigure, [this] { systemConfiguration(*this, ws_); });
    commandTable_.connect(cmIssueCreate, [this] { createIssue(*this, ws_); });
    commandTable_.connect(cmLogin, [this] { logInAndShow(); });
    commandTable_.connect(cmChangePassword, [this] { changePassword(*this, ws_); });
    commandTable_.connect(cmVideo, [this] { switchVideoMode(); });
    commandTable_.connect(cmDosShell, [this] { dosShell(); });
    commandTable_.connect(cmReadMe, [this] { openReadMe(); });
    commandTable_.connect(cmAbout, [this] { about(); });
}

void TVoteApp::logInAndShow() {
    warnOfChangedHistory(*this, ws_.paths, env_, ws_.fileOptions);
    logIn(*this, ws_);
    ws_.categoryCountText = std::to_string(ws_.elect.categoryCount());
    infoPanel->drawView();
}

void TVoteApp::handleEvent(TEvent& event) {
    TApplication::handleEvent(event);
    // A key that no view took closes the read-me window.
    if (event.what == evKeyDown && readMeViewer != nullptr && readMeViewer->getState(sfVisible))
        closeReadMe();
    if (event.what == evCommand && commandTable_.dispatch(event.message.command)) clearEvent(event);
}

void TVoteApp::idle() {
    lockNotice_.dismiss();
    const std::string shownTime = dateTimeView->displayedTime;
    dateTimeView->update();
    if (dateTimeView->displayedTime != shownTime) followCountsAtMainScreen();
    TApplication::idle();
}

// Once a second, on the clock's own wake-up, while the main screen waits for
// the user: not inside a dialog, nor inside a data file's lock wait (whose
// notice runs the idle pass), where the file is in the middle of a call.
void TVoteApp::followCountsAtMainScreen() {
    if (topModal() != this || lockNotice_.telling()) return;
    if (ws_.followCounts()) infoPanel->drawView();
}

void TVoteApp::openReadMe() {
    if (readMeViewer != nullptr) return;
    auto* window = new TFileViewerWindow(deskTop->getExtent(), ws_.paths.readMePath,
                                         static_cast<short>(windowCounter++), this);
    // An unreadable file has told the user already; the window is not shown.
    readMeViewer = static_cast<TFileViewerWindow*>(validView(window));
    if (readMeViewer != nullptr) deskTop->insert(readMeViewer);
}

void TVoteApp::closeReadMe() {
    deskTop->destroy(readMeViewer);
}

void TVoteApp::dosShell() {
    suspend();
    // On a line of its own, whatever the terminal showed last; the shell's
    // prompt follows on the next.
    std::fputs("\nType exit to return to BALLORUM.\n", shellOutput_);
    std::fflush(shellOutput_);
    // A command processor that cannot be started leaves nothing to report:
    // the user is back at once.
    (void)platform::runCommandProcessor(env_);
    resume();
    statusLine->drawView();
    menuBar->drawView();
    deskTop->drawView();
}

void TVoteApp::switchVideoMode() {
    const auto mode = static_cast<ushort>(screenMode ^ smFont8x8);
    shadowSize.x = (mode & smFont8x8) != 0 ? 1 : 2;
    setScreenMode(mode);
    // A terminal that keeps its size (tmux, an xterm without window
    // operations) leaves the program on the rows it has; the user learns
    // once how to get the taller screen.
    if ((mode & smFont8x8) != 0 && size.y < tallRows && !toldHowToGetTallRows_) {
        toldHowToGetTallRows_ = true;
        messageBox(*this,
                   "This terminal keeps its size. For 50 lines, make its window 50 lines "
                   "tall: the program follows.",
                   mfInformation | mfOKButton);
    }
}

void TVoteApp::about() {
    messageBox(*this, "Ballorum v1.0", mfInformation | mfOKButton);
}

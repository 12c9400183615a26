#pragma once
// The application object of ballorum: the desktop with the information
// panel and the clock, the menu bar and the status line; the log-in before
// the first event; the dispatch of the program's commands; and the shell's
// own commands (read-me viewer, DOS shell, 25/50-line switch, About).

#include <cstdio>
#include <string>

#include "platform/environment.h"
#include "platform/mount_info.h"
#include "program/workstation.h"
#include "shell/command_table.h"
#include "shell/lock_wait_notice.h"
#include "store/data_paths.h"
#include "store/file_options.h"
#include "tv/program.h"

class TInfoPanel;
class TDateTimeView;
class TFileViewerWindow;

struct VoteAppSettings {
    // Where the hint before the DOS shell is written.
    std::FILE* shellOutput = stdout;
    store::PasswordCost passwordCost = store::defaultPasswordCost;
    // The system calls and lock wait of every data file (tests inject both).
    store::FileOptions fileOptions{};
    // The mount table that tells which file system holds the data directory.
    std::string mountTable = platform::mountTablePath;
};

class TVoteApp : public TApplication {
  public:
    // Loads the setup, builds the screen and logs the user in; an abandoned
    // log-in ends the program with platform::ProgramExit.
    TVoteApp(TScreen& screen, store::DataPaths paths, const platform::Environment& env,
             const platform::Clock& clock, VoteAppSettings settings = {});
    ~TVoteApp() override;

    void handleEvent(TEvent& event) override;
    void idle() override;

    Workstation& workstation() { return ws_; }
    // Every command's handler, connected at construction (connectCommands); a
    // test may connect one of its own in place of the program's.
    CommandTable& commandTable() { return commandTable_; }

    TInfoPanel* infoPanel = nullptr;
    TDateTimeView* dateTimeView = nullptr;
    TFileViewerWindow* readMeViewer = nullptr; // while the read-me window is open
    int windowCounter = 0;                     // viewer windows made so far

  private:
    Workstation ws_;
    // Destroyed before ws_: a notice still standing goes first.
    LockWaitNotice lockNotice_{*this};
    const platform::Environment& env_;
    std::FILE* shellOutput_;
    CommandTable commandTable_;
    bool toldHowToGetTallRows_ = false;

    void connectCommands();
    void logInAndShow();
    void followCountsAtMainScreen();
    void openReadMe();
    void closeReadMe();
    void dosShell();
    void switchVideoMode();
    void about();
};

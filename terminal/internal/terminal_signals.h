#pragma once
// The terminal backend's signals. Handlers only do async-signal-safe work: a
// resize, a continue and a request to end are flags that the main loop acts
// on; a fatal signal and a stop put the terminal back with write(2) and
// tcsetattr first. Every handler wakes the main loop through a self-pipe.
//
// A signal handler has no way to reach the screen object: what the handlers
// need is the one piece of process-wide state of the backend, so only one
// TTerminalSignals (the terminal screen's) exists at a time.

#include <csignal>
#include <map>
#include <string>

class TTerminalSignals {
  public:
    TTerminalSignals() = default;
    ~TTerminalSignals(); // removes the handlers
    TTerminalSignals(const TTerminalSignals&) = delete;
    TTerminalSignals& operator=(const TTerminalSignals&) = delete;

    // Keeps the line settings of inFd as the shell had them, to be put back
    // on outFd; before curses changes them.
    void keepLineSettings(int inFd, int outFd);
    // Installs the handlers: wakeFd is the write end of the self-pipe, restore
    // what puts the terminal back (modes off, cursor shown, normal screen).
    void install(int wakeFd, const std::string& restore);
    // The previous handlers back and the shared state cleared. The wake pipe
    // may be closed after this.
    void remove();

    // What the handlers saw since the last call.
    bool takeResized();
    bool takeContinued();
    // The signal that asked the program to end (SIGHUP, SIGINT, SIGTERM), or 0.
    int endSignal() const;

    // While a child program has the terminal the handlers leave it alone. Back
    // from it, a continue seen meanwhile is dropped: the program takes the
    // terminal back itself.
    void setSuspended(bool suspended);

  private:
    std::map<int, struct sigaction> previous_;
};

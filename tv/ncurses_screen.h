#pragma once
// The real terminal, through ncursesw. The only file that includes curses is
// ncurses_screen.cpp. See there for key, mouse, colour and signal handling.

#include <memory>
#include <string>

#include "tv/screen.h"

class TNcursesScreen : public TScreen {
public:
    // Throws std::runtime_error with a clear message when the terminal cannot
    // be used (unknown TERM, not a terminal).
    TNcursesScreen();
    ~TNcursesScreen() override; // restores the terminal

    TPoint size() const override;
    ColorMode colorMode() const override;
    void show(const std::vector<TScreenCell>& frame) override;
    void setCursor(TPoint where, bool visible, bool block) override;
    bool getEvent(TEvent& event, int timeoutMs) override;
    bool resized() override;
    void requestRows(int rows) override;
    void beep() override;
    void suspend() override;
    void resume() override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

#pragma once
// What each of the program's commands (200 to 219) does. The application
// connects a handler per command; a command without one is taken and does
// nothing, as is 206, the issue window's result code, should it ever arrive
// as an event.

#include <array>
#include <cstdint>
#include <functional>

#include "program/commands.h"

class CommandTable {
  public:
    using Handler = std::function<void()>;

    static constexpr bool isProgramCommand(std::uint16_t command) {
        return command >= firstProgramCommand && command <= lastProgramCommand;
    }

    // command must be a program command.
    void connect(std::uint16_t command, Handler handler) {
        handlers_.at(command - firstProgramCommand) = std::move(handler);
    }

    // Runs the handler of a program command. Answers false for any other
    // command, which is left to the framework.
    bool dispatch(std::uint16_t command) const {
        if (!isProgramCommand(command)) return false;
        const Handler& h = handlers_[command - firstProgramCommand];
        if (h) h();
        return true;
    }

  private:
    std::array<Handler, lastProgramCommand - firstProgramCommand + 1> handlers_{};
};

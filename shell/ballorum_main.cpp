#include "shell/ballorum_main.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/program_exit.h"
#include "program/exit_codes.h"
#include "shell/command_line.h"
#include "shell/data_dir_check.h"
#include "shell/vote_app.h"
#include "store/data_paths.h"
#include "terminal/ncurses_screen.h"

namespace {

// The screen and the application live only in here: whatever ends the run,
// they are gone, and the terminal restored, before the caller reports.
int runOnTerminal(const platform::Environment& env) {
    const store::DataPaths paths = store::DataPaths::fromEnvironment(env);
    std::unique_ptr<TNcursesScreen> screen;
    try {
        screen = std::make_unique<TNcursesScreen>();
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "ballorum: %s\n", e.what());
        return terminalUnusableExitCode;
    }
    TVoteApp app(*screen, paths, env, platform::Clock::system());
    app.run();
    return finishedExitCode;
}

} // namespace

int runBallorum(std::span<const std::string_view> args, const platform::Environment& env) {
    if (const std::optional<int> answered = answerCommandLine(args, std::cout, std::cerr))
        return *answered;
    if (const std::optional<std::string> problem = dataDirProblem(env)) {
        std::fprintf(stderr, "ballorum: %s\n", problem->c_str());
        return dataDirUnusableExitCode;
    }
    try {
        return runOnTerminal(env);
    } catch (const platform::ProgramExit& exit) {
        return exit.code;
    } catch (const std::bad_alloc&) {
        std::fputs("ballorum: out of memory\n", stderr);
        return outOfMemoryExitCode;
    } catch (const std::exception& e) {
        // Whatever no part of the program could handle: said plainly, on a
        // terminal that is already restored.
        std::fprintf(stderr, "ballorum: %s\n", e.what());
        return failureExitCode;
    }
}

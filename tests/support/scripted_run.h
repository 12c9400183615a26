#pragma once
// Running a piece of the user interface on the in-memory terminal's queued
// input: until the step ends or the input runs out, until the input runs out
// (where the screen shows what waits for the user), or until the program
// ends with its exit code.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>

#include "platform/program_exit.h"
#include "terminal/test_screen.h"

namespace test_support {

// What step answered, or a value-initialised answer (0, false) when the
// queued input ran out first.
template <class Step> auto runScripted(Step step) -> decltype(step()) {
    using Answer = decltype(step());
    try {
        return step();
    } catch (const TInputExhausted&) {
        if constexpr (!std::is_void_v<Answer>) return Answer{};
    }
}

// Runs step until the queued input runs out, so the screen shows where it
// waits; a step that ends before is a failure.
template <class Step> void runUntilInputEnds(Step step) {
    try {
        step();
        ADD_FAILURE() << "the step ended before the input ran out";
    } catch (const TInputExhausted&) {
    }
}

// The exit code step ended the program with; -1 when it returned.
template <class Step> int exitCodeOf(Step step) {
    try {
        step();
    } catch (const platform::ProgramExit& e) {
        return e.code;
    }
    return -1;
}

inline bool shows(const TTestScreen& screen, std::string_view text) {
    return screen.text().find(text) != std::string::npos;
}

} // namespace test_support

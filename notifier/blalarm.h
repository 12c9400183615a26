#pragma once
// One run of blalarm: show an account's due notes, mark them done and, for
// account 0, compact the note file.

#include <ostream>
#include <span>
#include <string_view>

#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/speaker.h"

namespace notifier {

inline constexpr int usageExitStatus = 255;
inline constexpr const char* noteDirVariable = "TALVOX";

struct RunContext {
    std::ostream& out; // the notices and nothing else (the usage text aside)
    std::ostream& err; // problems with the note file
    int input;         // where a key is waited for
    platform::Speaker& speaker;
    const platform::Environment& env;
    const platform::Clock& clock;
};

// args are the arguments after the program name. Answers the exit status.
int runBlalarm(std::span<const std::string_view> args, RunContext& context);

} // namespace notifier

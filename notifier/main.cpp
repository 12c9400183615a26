/*
 * Hands the arguments and the process's real streams, speaker, environment and clock to
 * runBlalarm, whose answer becomes the exit status.
 */
#include <unistd.h>

#include <iostream>
#include <string_view>
#include <vector>

#include "notifier/blalarm.h"

int main(int argc, char** argv) {
    // With argc 0 both ends are argv, giving an empty list.
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    notifier::RunContext context{std::cout,
                                 std::cerr,
                                 STDIN_FILENO,
                                 platform::systemSpeaker(),
                                 platform::Environment::process(),
                                 platform::Clock::system()};
    return notifier::runBlalarm(args, context);
}

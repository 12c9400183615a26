#include <string_view>
#include <vector>

#include "platform/environment.h"
#include "shell/ballorum_main.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return runBallorum(args, platform::Environment::process());
}

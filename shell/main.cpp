#include "platform/environment.h"
#include "shell/ballorum_main.h"

int main() {
    return runBallorum(platform::Environment::process());
}

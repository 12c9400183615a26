/*
 * Looks variables up in the process environment or in a map that stands in for it.
 */
#include "platform/environment.h"

#include <cstdlib>

namespace platform {

std::optional<std::string> Environment::get(const std::string& name) const {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    // A variable set to nothing gives an empty string, not nullopt.
    return std::string(value);
}

Environment& Environment::process() {
    static Environment environment;
    return environment;
}

std::optional<std::string> FakeEnvironment::get(const std::string& name) const {
    auto found = values.find(name);
    if (found == values.end()) return std::nullopt;
    return found->second;
}

} // namespace platform

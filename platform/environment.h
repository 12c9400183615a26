#pragma once
// Environment variables, read through an object so tests can supply their own.

#include <map>
#include <optional>
#include <string>

namespace platform {

class Environment {
  public:
    virtual ~Environment() = default;
    virtual std::optional<std::string> get(const std::string& name) const;
    static Environment& process(); // the real process environment
};

class FakeEnvironment : public Environment {
  public:
    std::map<std::string, std::string> values;
    std::optional<std::string> get(const std::string& name) const override;
};

} // namespace platform

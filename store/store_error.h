#pragma once
// The one base of the errors that the data-file layer reports. Its what() is
// the text the user is shown; the UI layer decides the box and what follows.

#include <stdexcept>
#include <string>

namespace store {

class StoreError : public std::runtime_error {
  public:
    explicit StoreError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace store

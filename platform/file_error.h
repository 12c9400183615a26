#pragma once
// A failed operation on a data file. Carries errno and a short description of
// what was being done, for the UI layer to turn into its own message.

#include <stdexcept>
#include <string>

namespace platform {

class FileError : public std::runtime_error {
public:
    FileError(std::string what, int error);
    int error() const noexcept { return error_; }

private:
    int error_;
};

} // namespace platform

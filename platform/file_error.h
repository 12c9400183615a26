#pragma once
// A failed operation on a data file. Carries errno and a short description of
// what was being done, for the UI layer to turn into its own message.

#include <stdexcept>
#include <string>

namespace platform {

class FileError : public std::runtime_error {
  public:
    // what() is the description followed by the system's text for error.
    FileError(std::string what, int error);
    int error() const noexcept { return error_; }
    // The description alone ("writing /data/bl_names.dat").
    const std::string& description() const noexcept { return description_; }

  private:
    int error_;
    std::string description_;
};

} // namespace platform

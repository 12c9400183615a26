#pragma once
// A failed operation on a data file. Carries errno and a short description of
// what was being done, for the UI layer to turn into its own message.

#include <stdexcept>
#include <string>

namespace platform {

// The errno-like code of a data file's name that holds something other than
// a regular file (a symbolic link, a directory, a FIFO, a device): a member
// of a shared directory may plant one to make another's writes land elsewhere
// or its open hang. No system errno has this value.
inline constexpr int notRegularFileError = 0x10000;

// The system's text for error, and for notRegularFileError our own.
std::string errorText(int error);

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

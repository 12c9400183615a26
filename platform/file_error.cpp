#include "platform/file_error.h"

#include <system_error>
#include <utility>

namespace platform {

namespace {

std::string describe(const std::string& what, int error) {
    if (error == 0) return what;
    // error_code's message is the thread-safe form of strerror.
    return what + ": " + std::error_code(error, std::generic_category()).message();
}

} // namespace

FileError::FileError(std::string what, int error)
    : std::runtime_error(describe(what, error)), error_(error), description_(std::move(what)) {}

} // namespace platform

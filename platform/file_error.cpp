/*
 * Builds the message of a failed file operation from its description and the error's text, and
 * keeps both parts for callers.
 */
#include "platform/file_error.h"

#include <system_error>
#include <utility>

namespace platform {

std::string errorText(int error) {
    if (error == notRegularFileError) return "not a regular file (a link, directory or device)";
    // error_code's message is the thread-safe form of strerror.
    return std::error_code(error, std::generic_category()).message();
}

namespace {

std::string describe(const std::string& what, int error) {
    if (error == 0) return what;
    return what + ": " + errorText(error);
}

} // namespace

// The base is initialized first, so describe reads what before it is moved into description_.
FileError::FileError(std::string what, int error)
    : std::runtime_error(describe(what, error)), error_(error), description_(std::move(what)) {}

} // namespace platform

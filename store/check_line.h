#pragma once
// One line of a data-file check, written from its parts as a stream would.

#include <sstream>
#include <string>

namespace store {

template <class... Parts> std::string checkLine(const Parts&... parts) {
    std::ostringstream text;
    (text << ... << parts);
    return text.str();
}

} // namespace store

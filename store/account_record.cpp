/*
 * Keeps the name field within its bounds: the search stops at the array's end, and clearing first
 * leaves no tail of a longer old name.
 */
#include "store/account_record.h"

#include <algorithm>
#include <cstring>

namespace store {

std::string AccountRecord::nameText() const {
    const char* end = std::find(std::begin(name), std::end(name), '\0');
    return std::string(name, end);
}

void AccountRecord::setName(std::string_view text) {
    std::memset(name, 0, accountNameMaxLength + 1);
    text = text.substr(0, accountNameMaxLength);
    std::memcpy(name, text.data(), text.size());
}

} // namespace store

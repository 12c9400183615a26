#pragma once
// The account logged in at this workstation. Replaced whole by every log-in;
// it never holds a password.

#include <cstdint>
#include <string>

struct CurrentUser {
    std::int16_t accountNumber = -1;
    std::string name;             // as stored in the account's record
    std::uint16_t privileges = 0; // store/privileges.h
};

#include "accounts/secure_clear.h"

#include <sodium.h>

void secureClear(std::string& secret) noexcept {
    // The whole buffer, not just the current text: characters dropped
    // earlier may still sit beyond the end.
    if (secret.capacity() > 0) sodium_memzero(secret.data(), secret.capacity());
    secret.clear();
}

#include "store/history_hash.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace store {

HistoryHash historyHashOf(std::span<const std::byte> bytes) {
    HistoryHash hash{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), reinterpret_cast<unsigned char*>(hash.data()),
                   &length, EVP_sha256(), nullptr) != 1 ||
        length != hash.size())
        throw std::runtime_error("the history hash failed");
    return hash;
}

void historyRandomBytes(std::span<std::byte> out) {
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(out.size())) != 1)
        throw std::runtime_error("no random bytes for the history");
}

} // namespace store

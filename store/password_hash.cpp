/*
 * Turns a typed password into a salted scrypt hash inside an account record, and checks typed text
 * against such a record. Both paths fold the text into a buffer that clears itself and hash it
 * through hashInto, which readies libsodium first. The salt tells the two stored forms apart, so
 * setting and checking must agree on what an all-zero salt means.
 */
#include "store/password_hash.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

namespace store {

namespace {

// The folded characters of a password, cleared when it goes out of scope.
class FoldedText {
  public:
    // Neither bound is checked here: length must not exceed text.size() or passwordFieldSize. The
    // callers cap or test it first.
    FoldedText(std::string_view text, std::size_t length) : length_(length) {
        for (std::size_t i = 0; i < length; ++i)
            chars_[i] = fold(text[i]);
    }
    ~FoldedText() { sodium_memzero(chars_.data(), chars_.size()); }
    FoldedText(const FoldedText&) = delete;
    FoldedText& operator=(const FoldedText&) = delete;

    const char* data() const noexcept { return chars_.data(); }
    std::size_t size() const noexcept { return length_; }

    static char fold(char c) noexcept {
        return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }

  private:
    std::array<char, passwordFieldSize> chars_{};
    std::size_t length_;
};

// A hash the size of the password field, cleared when it goes out of scope.
struct HashBytes {
    std::array<unsigned char, passwordFieldSize> bytes{};
    ~HashBytes() { sodium_memzero(bytes.data(), bytes.size()); }
};

// The library picks its fastest code and opens its random source once.
void readyLibrary() {
    // sodium_init answers 1 when the library is ready already, so only a negative result is a
    // failure. The static keeps the first answer: after one failure every later call throws as
    // well.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw PasswordHashError("the password hash could not be computed");
}

void hashInto(HashBytes& out, const FoldedText& text, const std::uint8_t (&salt)[saltSize],
              const PasswordCost& cost) {
    readyLibrary();
    // Plain scrypt (RFC 7914), the same bytes for the same cost whichever
    // library computes them.
    if (crypto_pwhash_scryptsalsa208sha256_ll(reinterpret_cast<const std::uint8_t*>(text.data()),
                                              text.size(), salt, saltSize, cost.N, cost.r, cost.p,
                                              out.bytes.data(), out.bytes.size()) != 0)
        throw PasswordHashError("the password hash could not be computed");
}

bool allZero(const std::uint8_t* bytes, std::size_t size) noexcept {
    return std::all_of(bytes, bytes + size, [](std::uint8_t b) { return b == 0; });
}

void makeSalt(std::uint8_t (&salt)[saltSize]) {
    readyLibrary();
    // An all-zero salt would mark the record as holding a plain password, so such a draw is thrown
    // away.
    do {
        randombytes_buf(salt, saltSize);
    } while (allZero(salt, saltSize));
}

bool usableLength(std::size_t length) noexcept {
    return length >= 1 && length <= passwordMaxLength;
}

} // namespace

bool isHashed(const AccountRecord& record) noexcept {
    return !allZero(record.salt, saltSize);
}

void setPassword(AccountRecord& record, std::string_view typed, const PasswordCost& cost) {
    if (typed.empty()) throw std::invalid_argument("a password needs at least one character");
    const std::size_t length = std::min(typed.size(), passwordMaxLength);
    const FoldedText folded(typed, length);

    std::uint8_t salt[saltSize];
    makeSalt(salt);
    HashBytes hash;
    hashInto(hash, folded, salt, cost);

    // The record is touched only once the hash exists, so an exception from the salt or the hash
    // leaves the old password in force.
    record.passwordLength = static_cast<std::uint8_t>(length);
    std::memcpy(record.password, hash.bytes.data(), passwordFieldSize);
    std::memcpy(record.salt, salt, saltSize);
}

bool passwordMatches(const AccountRecord& record, std::string_view typed,
                     const PasswordCost& cost) {
    const std::size_t length = record.passwordLength;
    // Must come before the folding, which would otherwise run past its buffer or the typed text.
    // With a stored length of 6, "secre" stops here, while "secretary" goes on as "SECRET".
    if (!usableLength(length) || typed.size() < length) return false;
    const FoldedText folded(typed, length);

    if (!isHashed(record)) {
        // The stored text is folded too, since a plain password may hold small letters.
        const FoldedText stored(
            std::string_view(reinterpret_cast<const char*>(record.password), passwordFieldSize),
            length);
        return sodium_memcmp(folded.data(), stored.data(), length) == 0;
    }
    HashBytes hash;
    hashInto(hash, folded, record.salt, cost);
    // Compares the whole field, not length bytes: the hash fills it however short the password is.
    return sodium_memcmp(hash.bytes.data(), record.password, passwordFieldSize) == 0;
}

} // namespace store

#include "store/name_match.h"

namespace store {

namespace {

// The small letters of code page 437 that it also holds as capitals, each
// with its capital: ü, é, ä, å, ç, æ, ö, ñ, σ, φ.
constexpr struct {
    unsigned char small, capital;
} casePairs[] = {{0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F}, {0x87, 0x80},
                 {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}, {0xE5, 0xE4}, {0xED, 0xE8}};

unsigned char foldLetter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 'a' && byte <= 'z') return static_cast<unsigned char>(byte - 'a' + 'A');
    for (const auto& pair : casePairs)
        if (pair.small == byte) return pair.capital;
    return byte;
}

} // namespace

bool nameBeginsWith(std::string_view stored, std::string_view typed) {
    if (stored.size() < typed.size()) return false;
    for (std::size_t i = 0; i < typed.size(); ++i)
        if (foldLetter(stored[i]) != foldLetter(typed[i])) return false;
    return true;
}

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && nameBeginsWith(a, b);
}

std::optional<std::int32_t> findLoginAccount(const std::vector<AccountRecord>& accounts,
                                             std::string_view typedName) {
    for (std::size_t n = 0; n < accounts.size(); ++n)
        if (nameBeginsWith(accounts[n].nameText(), typedName)) return static_cast<std::int32_t>(n);
    return std::nullopt;
}

} // namespace store

/*
 * Encodes code points as UTF-8 and decodes them again. One checker, sequenceLength, decides what
 * is well-formed; nextUtf8 and isValidUtf8 both rest on it, and utf8Slice steps through nextUtf8.
 * Damaged input does not stop decoding: it yields replacement characters, one byte at a time.
 */
#include "tv/utf8.h"

namespace {

constexpr char32_t replacement = 0xFFFD;

bool continuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// The length of a well-formed sequence at `at`, or 0.
std::size_t sequenceLength(std::string_view text, std::size_t at, char32_t& value) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        value = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2, min = 0x80, value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, min = 0x800, value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, value = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is malformed; testing this before the loop keeps
    // text[at + i] inside the text.
    if (text.size() - at < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(text[at + i]);
        if (!continuation(b)) return 0;
        // Each continuation byte adds six bits: for C3 A9 the value starts as 3 and becomes 3 * 64
        // + 0x29 = 0xE9.
        value = value << 6 | (b & 0x3F);
    }
    // min refuses overlong forms: C0 80 decodes to 0, which is below 0x80.
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return length;
}

} // namespace

void appendUtf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (u >> 18));
        out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

// at must be below text.size(), as the lead byte is read without a check. Taking one byte of a
// malformed sequence guarantees progress, so loops over damaged text end.
char32_t nextUtf8(std::string_view text, std::size_t& at) {
    char32_t value = 0;
    const std::size_t length = sequenceLength(text, at, value);
    at += length > 0 ? length : 1;
    return length > 0 ? value : replacement;
}

bool isValidUtf8(std::string_view text) {
    char32_t value = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = sequenceLength(text, at, value);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

// Counts the bytes that are not continuation bytes, without validating; on malformed text the
// result can differ from the number of steps nextUtf8 takes.
std::size_t utf8Length(std::string_view text) {
    std::size_t n = 0;
    for (char c : text)
        if (!continuation(static_cast<unsigned char>(c))) ++n;
    return n;
}

std::string_view utf8Slice(std::string_view text, std::size_t from, std::size_t count) {
    std::size_t begin = 0;
    for (std::size_t skipped = 0; begin < text.size() && skipped < from; ++skipped)
        nextUtf8(text, begin);
    std::size_t end = begin;
    for (std::size_t taken = 0; end < text.size() && taken < count; ++taken)
        nextUtf8(text, end);
    return text.substr(begin, end - begin);
}

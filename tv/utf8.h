#pragma once
// UTF-8 text: encoding, decoding, validity, and character ranges (one
// column a character).

#include <cstddef>
#include <string>
#include <string_view>

void appendUtf8(std::string& out, char32_t u);
// The character that begins at `at`, which moves past it; U+FFFD for a
// malformed sequence, of which one byte is taken.
char32_t nextUtf8(std::string_view text, std::size_t& at);
// Whether text is well-formed UTF-8: no stray or missing continuation
// bytes, no overlong forms, surrogates or values past U+10FFFF.
bool isValidUtf8(std::string_view text);
std::size_t utf8Length(std::string_view text);
// The characters of text from character `from`, at most count of them.
std::string_view utf8Slice(std::string_view text, std::size_t from, std::size_t count);

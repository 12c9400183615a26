#pragma once
// Code page 437: the byte values of the data files and of the screen cells,
// all 256 mapped to Unicode (the glyphs of 0x00-0x1F included) and back.

#include <string>
#include <string_view>

#include "tv/types.h"

char32_t cp437ToUnicode(uchar c);
// The CP437 byte for a Unicode character, or -1 when it has none.
int unicodeToCp437(char32_t u);
// The byte of the same letter in its other case, for a letter that code
// page 437 holds only in that case ("Ú" becomes "ú"); otherwise as
// unicodeToCp437.
int unicodeToCp437AnyCase(char32_t u);
// UTF-8 text of a CP437 byte string.
std::string cp437ToUtf8(std::string_view cp437);

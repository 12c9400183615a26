/*
 * Checks the conversion between code page 437 bytes and Unicode both ways, and of whole strings to
 * UTF-8, with -1 as the reverse lookup's answer for a character the code page lacks.
 */
#include "tv/cp437.h"

#include <gtest/gtest.h>

TEST(Cp437, EveryByteButZeroRoundTrips) {
    // Byte 0 is left out because it shares the blank with 0x20, and the reverse lookup can give
    // only one of them.
    for (int b = 1; b < 256; ++b) {
        const char32_t u = cp437ToUnicode(static_cast<uchar>(b));
        EXPECT_EQ(unicodeToCp437(u), b) << "byte " << b;
    }
    // Byte 0 is shown as a blank.
    EXPECT_EQ(cp437ToUnicode(0), U' ');
}

TEST(Cp437, GlyphsOfTheControlAndHighRanges) {
    struct Case {
        uchar byte;
        char32_t unicode;
    };
    const Case cases[] = {
        {0x01, U'\u263A'}, {0x0F, U'\u263C'}, {0x1F, U'\u25BC'}, {0x41, U'A'},
        {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x9E, U'\u20A7'}, {0xB0, U'\u2591'},
        {0xC9, U'\u2554'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xFE, U'\u25A0'},
        {0xFF, U'\u00A0'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cp437ToUnicode(c.byte), c.unicode) << int(c.byte);
}

TEST(Cp437, TheGlyphsAreDistinct) {
    for (int a = 1; a < 256; ++a)
        for (int b = a + 1; b < 256; ++b)
            ASSERT_NE(cp437ToUnicode(static_cast<uchar>(a)), cp437ToUnicode(static_cast<uchar>(b)))
                << a << " and " << b;
}

TEST(Cp437, ReverseLookupOfOtherCharacters) {
    EXPECT_EQ(unicodeToCp437(U'\t'), 0x09); // control codes stand for themselves
    // 0xE1 decodes to U+00DF, yet U+03B2 leads to it too: two characters can share a byte.
    EXPECT_EQ(unicodeToCp437(U'\u03B2'), 0xE1);
    EXPECT_EQ(unicodeToCp437(U'\u20AC'), -1); // no euro sign in the code page
    EXPECT_EQ(unicodeToCp437(U'\U0001F600'), -1);
}

TEST(Cp437, Utf8OfABoxLine) {
    EXPECT_EQ(cp437ToUtf8("\xC9\xCD[\xFE]\xBB x"), "╔═[■]╗ x");
    // The length is passed because the string would otherwise end at the zero byte.
    EXPECT_EQ(cp437ToUtf8(std::string("\0A", 2)), " A");
}

// Account names match without regard to the case of every letter that code
// page 437 holds in both cases.

#include "store/name_match.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tv/cp437.h"

using store::nameBeginsWith;
using store::sameName;

TEST(NameMatch, LettersWithBothCasesInTheCodePageIgnoreCase) {
    const struct {
        const char *stored, *typed;
        bool same;
    } cases[] = {
        {"Ann Lee", "ANN LEE", true},
        // "Jos\x82 N\xA3\xA4" + "ez": José Núñez; typed in capitals where
        // the code page has them (no capital ú: it comes as ú).
        {"Jos\x82 N\xA3\xA4"
         "ez",
         "JOS\x90 N\xA3\xA5"
         "EZ",
         true},
        {"\x84\x94\x81\x86\x91\x87", "\x8E\x99\x9A\x8F\x92\x80", true}, // äöüåæç
        {"\xE5\xED", "\xE4\xE8", true},                                 // σφ
        {"Ren\x82", "Rene", false},                                     // é is no e
        {"\xE1", "SS", false},                                          // ß
        {"Ann", "Anna", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(sameName(c.stored, c.typed), c.same);
        EXPECT_EQ(sameName(c.typed, c.stored), c.same);
    }
    EXPECT_TRUE(nameBeginsWith("Jos\x82 N\xA3\xA4"
                               "ez",
                               "JOS\x90"));
}

// The pairs are those of the code page's glyphs: a small letter and its
// capital, 0x20 apart in Unicode (Latin-1 and Greek alike), and no others.
TEST(NameMatch, TheCasePairsAreTheCodePagesOwn) {
    int pairs = 0;
    for (int x = 0x80; x < 256; ++x) {
        for (int y = x + 1; y < 256; ++y) {
            const std::string a(1, static_cast<char>(x)), b(1, static_cast<char>(y));
            if (!sameName(a, b)) continue;
            ++pairs;
            const char32_t u = cp437ToUnicode(static_cast<uchar>(x));
            const char32_t v = cp437ToUnicode(static_cast<uchar>(y));
            EXPECT_EQ(std::max(u, v) - std::min(u, v), 0x20U) << x << " " << y;
        }
    }
    EXPECT_EQ(pairs, 10);
}

/*
 * Tests the multi-line editor: editing across line ends, the size limit, the data record and
 * scrolling. Each test sets a text or queues keys, plays them with run() and compares the raw
 * text, the cursor offset or the screen. Lines are kept in one flat buffer with CR LF between
 * them, so offsets and limits count a line end as two bytes while the cursor steps over it as one.
 */
#include "tv/memo.h"

#include <gtest/gtest.h>

#include <vector>

#include "control_fixtures.h"
#include "tv/keys.h"

namespace {

// A memo of 4 rows by 10 columns, holding up to bufSize bytes.
struct MemoDialog : DialogRun {
    explicit MemoDialog(ushort bufSize = 64) {
        memo = add(new TMemo(TRect(2, 2, 12, 6), nullptr, nullptr, bufSize));
    }
    TMemo* memo;
};

// The cursor starts at offset 0 after setText, unlike in the input line, so a case has to move
// before it types at the end. The expected cursor is a byte offset into text.
struct EditCase {
    const char* name;
    const char* start;
    std::vector<ushort> keys;
    const char* text;
    int cursor;
};

} // namespace

TEST(Memo, EditsLinesEndedByCarriageReturnLineFeed) {
    // Down and Up remember the column: from 4 on "abcd" the cursor is held at 1 on "x" and returns
    // to 4 on "efgh". That is offset 9 + 4 = 13, and 14 after Z.
    const std::vector<EditCase> cases = {
        {"Enter ends a line with CR LF", "", {'a', kbEnter, 'b'}, "a\r\nb", 4},
        {"Backspace at a line start takes the whole line end",
         "ab\r\ncd",
         {kbDown, kbHome, kbBack},
         "abcd",
         2},
        {"Del at a line end takes the whole line end", "ab\r\ncd", {kbEnd, kbDel}, "abcd", 2},
        {"Left and Right step over a line end whole",
         "ab\r\ncd",
         {kbEnd, kbRight, kbLeft, kbLeft, 'X'},
         "aXb\r\ncd",
         2},
        {"Down and Up keep the column",
         "abcd\r\nx\r\nefgh",
         {kbEnd, kbDown, kbDown, 'Z'},
         "abcd\r\nx\r\nefghZ",
         14},
        {"Up from the first line stays", "ab", {kbRight, kbUp, 'X'}, "aXb", 2},
        {"Ctrl-End goes to the end of the text", "ab\r\ncd", {kbCtrlEnd, 'X'}, "ab\r\ncdX", 7},
        {"a lone line feed also ends a line", "ab\ncd", {kbDown, kbHome, kbBack}, "abcd", 2},
        {"Tab is left to the dialog", "ab", {kbTab}, "ab", 0},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemoDialog d;
        d.memo->setText(c.start);
        for (ushort k : c.keys)
            d.screen().key(k);
        d.run();
        EXPECT_EQ(d.memo->text(), c.text);
        EXPECT_EQ(d.memo->curPos, c.cursor);
    }
}

TEST(Memo, RefusesWhatDoesNotFit) {
    MemoDialog d(5);
    // With 4 of 5 bytes used, Enter would need 6 and is refused whole, with no lone CR left
    // behind; e then fills the buffer.
    d.screen().text("abcd").key(kbEnter).text("ef"); // no room for CR LF, then for "f"
    d.run();
    EXPECT_EQ(d.memo->text(), "abcde");
    // Two Dels leave "cde", so CR LF now brings the text to exactly 5 bytes and is accepted.
    d.screen().key(kbHome).key(kbDel).key(kbDel).key(kbRight).key(kbEnter);
    d.run();
    EXPECT_EQ(d.memo->text(), "c\r\nde");
}

TEST(Memo, DataRecordIsLengthLowByteFirstThenTheBuffer) {
    MemoDialog d(300);
    std::string text(260, 'q');
    text[0] = 'A';
    d.memo->setText(text);
    // Two length bytes come before the 300 of the buffer. A length of 260 is 0x0104, stored as 4
    // then 1; the text ends at index 261 and the rest must be zeros, not the 0xEE the record was
    // filled with.
    ASSERT_EQ(d.memo->dataSize(), 302);
    std::vector<unsigned char> rec(302, 0xEE);
    d.memo->getData(rec.data());
    EXPECT_EQ(rec[0], 260 & 0xFF);
    EXPECT_EQ(rec[1], 260 >> 8);
    EXPECT_EQ(rec[2], 'A');
    EXPECT_EQ(rec[261], 'q');
    EXPECT_EQ(rec[262], 0);
    EXPECT_EQ(rec[301], 0);

    // A damaged length larger than the buffer is cut to it.
    rec[0] = 0xFF;
    rec[1] = 0xFF;
    d.memo->setData(rec.data());
    EXPECT_EQ(d.memo->text().size(), 300u);
    EXPECT_EQ(d.memo->curPos, 0);
}

TEST(Memo, ScrollsToKeepTheCursorInSight) {
    MemoDialog d;
    d.memo->setText("one\r\ntwo\r\nthree\r\nfour\r\nfive\r\nsix");
    d.run();
    EXPECT_EQ(d.region(2, 2, 12, 6), "one\ntwo\nthree\nfour");
    d.screen().key(kbCtrlEnd).text("teen-long");
    d.run();
    EXPECT_EQ(d.region(2, 2, 12, 6), "ee\nr\ne\nteen-long"); // scrolled right and down
    EXPECT_EQ(d.screen().cursorPos(), d.at(11, 5));
    EXPECT_EQ(d.memo->delta, (TPoint{3, 2}));
}

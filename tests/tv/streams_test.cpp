/*
 * Writes values, strings and a whole view to an opstream and reads them back through an ipstream
 * built on the same bytes. Reads follow the order of the writes, as plain numbers go out without
 * type marks. Damaged input and the type registry are tested too.
 */
#include "tv/streams.h"

#include <gtest/gtest.h>

#include "tv/view.h"

TEST(Streams, ValuesRoundTripLittleEndian) {
    opstream os;
    os.writeByte(0xAB);
    os.writeWord(0x1234);
    os.writeLong(-2);
    const std::string shortText = "TFileViewer";
    // 300 characters are more than a one-byte count can express (255), so this covers a longer
    // length form.
    const std::string longText(300, 'x');
    os.writeString(&shortText);
    os.writeString(nullptr);
    os.writeString(&longText);
    // One, two and four bytes, low byte first: 0x1234 becomes 34 12, and -2 in two's complement FE
    // FF FF FF.
    EXPECT_EQ(os.data().substr(0, 7), std::string("\xAB\x34\x12\xFE\xFF\xFF\xFF", 7));

    ipstream is(os.data());
    EXPECT_EQ(is.readByte(), 0xAB);
    EXPECT_EQ(is.readWord(), 0x1234);
    EXPECT_EQ(is.readLong(), -2);
    std::string s;
    EXPECT_TRUE(is.readString(s));
    EXPECT_EQ(s, shortText);
    // False alone does not mean damage: a null string gives it too, and good() tells the two
    // apart.
    EXPECT_FALSE(is.readString(s)); // the "none" string
    EXPECT_TRUE(is.good());
    EXPECT_TRUE(is.readString(s));
    EXPECT_EQ(s, longText);
    EXPECT_TRUE(is.good());
}

TEST(Streams, ADamagedStreamReadsZerosAndGoesBad) {
    // A string whose length runs past the data, then nothing at all.
    ipstream bad(std::string("\x05"
                             "ab",
                             3));
    std::string s;
    EXPECT_FALSE(bad.readString(s));
    EXPECT_FALSE(bad.good());
    EXPECT_EQ(bad.readWord(), 0);

    ipstream huge(std::string("\xFE\xFF\xFF\xFF\x7F", 5));
    EXPECT_FALSE(huge.readString(s));
    EXPECT_FALSE(huge.good());
}

TEST(Streams, AViewsFieldsRoundTripWithoutItsRunningState) {
    TView v(TRect(3, 4, 23, 14));
    v.cursor = {2, 1};
    v.growMode = gfGrowHiX | gfGrowHiY;
    v.helpCtx = 1020;
    v.options = ofSelectable | ofCentered;
    v.state = sfVisible | sfCursorVis | sfFocused | sfSelected;
    opstream os;
    v.write(os);

    // Empty bounds, so that a match below can come only from the stream.
    TView back(TRect(0, 0, 0, 0));
    ipstream is(os.data());
    back.read(is);
    EXPECT_TRUE(is.good());
    EXPECT_EQ(back.getBounds(), v.getBounds());
    EXPECT_EQ(back.cursor, v.cursor);
    EXPECT_EQ(back.growMode, v.growMode);
    EXPECT_EQ(back.helpCtx, 1020);
    EXPECT_EQ(back.options, v.options);
    EXPECT_EQ(back.eventMask, v.eventMask);
    EXPECT_EQ(back.state, sfVisible | sfCursorVis); // focus belongs to a running program
}

TEST(Streams, TheRegistryBuildsRegisteredTypesOnly) {
    TStreamableTypes types;
    types.registerType("TView", [] { return new TView(TRect(0, 0, 1, 1)); });
    EXPECT_TRUE(types.isRegistered("TView"));
    EXPECT_FALSE(types.isRegistered("TFileViewer"));
    EXPECT_EQ(types.build("TFileViewer"), nullptr);
    // The caller owns what build returns, hence the delete below.
    TView* v = types.build("TView");
    ASSERT_NE(v, nullptr);
    delete v;
}

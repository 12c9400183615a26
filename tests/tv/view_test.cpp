/*
 * Tests how views look up colours, convert Alt keys, fill draw buffers, compute bounds and leave
 * their owner. A colour index is looked up in the view's own palette, then in those of its owners
 * up to the application, whose entry is the screen attribute. The palette tests therefore insert
 * their views into the desktop of a TestProgram, while the geometry tests need just a bare TGroup.
 */
#include "tv/view.h"

#include <gtest/gtest.h>

#include "core_fixtures.h"
#include "tv/keys.h"
#include "tv/window.h"

namespace {

// A view with a palette of its own, as controls have.
class TPaletted : public TView {
  public:
    TPaletted(const TRect& r, std::string entries) : TView(r), entries_(std::move(entries)) {}
    // Entries count from 1: with "\x06\x07", index 1 gives 6 and index 2 gives 7, to be looked up
    // in the owner's palette.
    TPalette getPalette() const override { return TPalette(entries_); }

  private:
    std::string entries_;
};

} // namespace

TEST(ViewPalette, IndexesPassUpToTheApplicationPalette) {
    TestProgram p;
    auto* plain = new TView(TRect(0, 0, 10, 1));
    p.app->deskTop->insert(plain);
    // No palette on the view or the desktop: entries of the application.
    EXPECT_EQ(plain->mapColor(1), 0x71);
    EXPECT_EQ(plain->mapColor(9), 0x1F);
    EXPECT_EQ(plain->mapColor(13), 0x1E);
    EXPECT_EQ(plain->mapColor(0), 0xCF); // an index no palette holds
    // 0xCF is the error attribute; 64 lies past the palette's size of 63.
    EXPECT_EQ(plain->mapColor(64), 0xCF);
    // The two bytes are mapped separately: 0x0D (13) gives 0x1E and 0x09 gives 0x1F. In the next
    // check the zero high byte stays 0 instead of turning into 0xCF.
    EXPECT_EQ(plain->getColor(0x0D09), 0x1E1F);
    EXPECT_EQ(plain->getColor(0x0009), 0x001F);
}

TEST(ViewPalette, WindowAndDialogPalettesMapOntoTheirRanges) {
    TestProgram p;
    auto* blue = new TWindow(TRect(0, 0, 20, 8), "Blue", 1);
    auto* scroller = new TPaletted(TRect(1, 1, 5, 2), std::string("\x06\x07", 2));
    blue->insert(scroller);
    p.app->deskTop->insert(blue);
    EXPECT_EQ(scroller->mapColor(1), 0x1E); // scroller text -> window 6 -> app 13
    EXPECT_EQ(scroller->mapColor(2), 0x71);
    EXPECT_EQ(scroller->mapColor(3), 0xCF); // beyond the view's own palette

    // The new palette shows at the next mapColor, with no insert or redraw in between.
    blue->palette = wpCyanWindow;
    EXPECT_EQ(scroller->mapColor(1), 0x30);

    TDialog dialog(TRect(0, 0, 30, 8), "D");
    auto* button =
        new TPaletted(TRect(1, 1, 5, 2), std::string("\x0A\x0B\x0C\x0D\x0E\x0E\x0E\x0F", 8));
    dialog.insert(button);
    p.app->deskTop->insert(&dialog);
    EXPECT_EQ(button->mapColor(1), 0x20); // button normal
    EXPECT_EQ(button->mapColor(2), 0x21); // button default
    EXPECT_EQ(button->mapColor(5), 0x21); // shortcut
    // The dialog lives on the stack and dies before p, so it leaves the desktop first.
    p.app->deskTop->remove(&dialog);
}

TEST(ViewPalette, TheThreeApplicationPalettesHaveAllEntries) {
    for (const TPalette* pal :
         {&appPaletteColor(), &appPaletteBlackWhite(), &appPaletteMonochrome()}) {
        EXPECT_EQ(pal->size(), 63u);
        for (std::size_t i = 1; i <= 62; ++i) {
            // These three entries may be 0, so they are left out of the check.
            const bool reserved = i == 15 || i == 23 || i == 31;
            if (!reserved) {
                EXPECT_NE((*pal)[i], 0) << "entry " << i;
            }
        }
    }
}

TEST(Keys, AltCodesAndHotKeys) {
    struct Case {
        char c;
        ushort code;
    };
    const Case cases[] = {{'Q', kbAltQ}, {'P', kbAltP}, {'A', kbAltA}, {'L', kbAltL},
                          {'Z', kbAltZ}, {'M', kbAltM}, {'X', kbAltX}, {'1', kbAlt1},
                          {'9', kbAlt9}, {'0', kbAlt0}};
    for (const Case& k : cases) {
        EXPECT_EQ(getAltCode(k.c), k.code) << k.c;
        EXPECT_EQ(getAltChar(k.code), k.c) << k.c;
    }
    // Lower case gives the same code as upper case.
    EXPECT_EQ(getAltCode('x'), kbAltX);
    EXPECT_EQ(getAltCode('-'), 0);
    EXPECT_EQ(getAltChar(kbCtrlX), 0); // a character: no Alt key
    EXPECT_EQ(getAltChar(kbF1), 0);

    EXPECT_EQ(hotKey("~O~K"), 'O');
    // The marked letter comes back in upper case, whatever its case in the text.
    EXPECT_EQ(hotKey("Ca~n~cel"), 'N');
    EXPECT_EQ(hotKey("plain"), 0);
    EXPECT_EQ(hotKey("trailing~"), 0);
    EXPECT_EQ(hotKey(nullptr), 0);
}

TEST(DrawBuffer, HotKeyTextAndLimits) {
    TDrawBuffer b;
    b.moveChar(0, ' ', 0x07, 10);
    // Tildes take no cell, so the result is 4. The low byte of 0x4F70 colours plain text, the high
    // byte the part between tildes.
    EXPECT_EQ(b.moveCStr(1, "~O~pen", 0x4F70), 4);
    EXPECT_EQ(b[1].ch, 'O');
    EXPECT_EQ(b[1].attr, 0x4F);
    EXPECT_EQ(b[2].ch, 'p');
    EXPECT_EQ(b[2].attr, 0x70);
    EXPECT_EQ(cstrlen("~O~pen"), 4);
    b.moveChar(2, 0, 0x1E, 2); // 0 keeps the character
    EXPECT_EQ(b[2].ch, 'p');
    EXPECT_EQ(b[3].attr, 0x1E);
    // Writes past the buffer are cut off.
    EXPECT_EQ(b.moveStr(TDrawBuffer::maxViewWidth - 2, "abcd", 0x07), 2);
    // Nothing is compared after these two calls: they have to return without writing outside the
    // buffer.
    b.putChar(-1, 'x');
    b.moveChar(TDrawBuffer::maxViewWidth, 'x', 0x07, 5);
}

TEST(View, GeometryAndGrowModes) {
    TGroup owner(TRect(0, 0, 40, 20));
    auto* v = new TView(TRect(5, 5, 15, 10));
    owner.insert(v);
    EXPECT_EQ(v->makeGlobal({1, 1}), (TPoint{6, 6}));
    // mouseInView takes global coordinates, and the right and bottom edges are exclusive: columns
    // 5 to 14 and rows 5 to 9 belong to the view.
    EXPECT_TRUE(v->mouseInView({14, 9}));
    EXPECT_FALSE(v->mouseInView({15, 9}));

    struct Case {
        uchar growMode;
        TRect expected;
    };
    // The owner grows by 10 columns and 4 rows.
    const Case cases[] = {
        {0, TRect(5, 5, 15, 10)},
        {gfGrowHiX | gfGrowHiY, TRect(5, 5, 25, 14)},
        {gfGrowAll, TRect(15, 9, 25, 14)},
        {gfGrowLoY | gfGrowHiX | gfGrowHiY, TRect(5, 9, 25, 14)},
        {gfGrowAll | gfGrowRel, TRect(6, 6, 18, 12)},
    };
    for (const Case& c : cases) {
        v->growMode = c.growMode;
        // The size is set directly and calcBounds called by hand, so v keeps its bounds and each
        // case starts from the same rectangle. With gfGrowRel the edges scale and round down:
        // 5*50/40 = 6.25 gives 6, 15*50/40 = 18.75 gives 18.
        owner.size = {50, 24};
        TRect r;
        v->calcBounds(r, {10, 4});
        EXPECT_EQ(r, c.expected) << int(c.growMode);
        owner.size = {40, 20};
    }
}

TEST(View, DestroyingAViewTakesItOutOfItsOwner) {
    TGroup owner(TRect(0, 0, 40, 20));
    std::vector<TView*> removed;
    owner.onRemove = [&](TView* v) { removed.push_back(v); };
    auto* a = new TProbe(TRect(0, 0, 1, 1), 'a');
    owner.insert(a);
    EXPECT_EQ(owner.current, a);
    delete a;
    // The pointer is now dangling and is just compared, not followed.
    EXPECT_FALSE(owner.contains(a));
    EXPECT_EQ(owner.current, nullptr);
    EXPECT_EQ(removed, std::vector<TView*>{a});
}

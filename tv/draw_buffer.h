#pragma once
// A row of screen cells (CP437 character + attribute byte), filled by a
// view's draw() and handed to writeLine/writeBuf.

#include <string_view>
#include <vector>

#include "tv/types.h"

struct TScreenCell {
    uchar ch = ' ';
    uchar attr = 0x07;
    // A character code page 437 lacks, shown in place of ch where the
    // terminal can (ch is then '?'); 0 for none.
    char32_t unicode = 0;
    friend bool operator==(TScreenCell, TScreenCell) = default;
};

// A pair of attributes: low byte normal, high byte highlighted (hot key).
using TAttrPair = ushort;

class TDrawBuffer {
  public:
    static constexpr int maxViewWidth = 512;

    // Fills count cells from indent with c (0 keeps the character) and attr (0 keeps the
    // attribute).
    void moveChar(int indent, char c, uchar attr, int count);
    // Copies text (CP437 bytes) from indent with attr; answers the cells written.
    int moveStr(int indent, std::string_view text, uchar attr);
    // Copies UTF-8 text from indent with attr, a cell for each character
    // (its CP437 byte where it has one); answers the cells written.
    int moveUtf8(int indent, std::string_view text, uchar attr);
    // As moveStr, but "~" toggles between the low (normal) and high (hot key) attribute of attrs.
    int moveCStr(int indent, std::string_view text, TAttrPair attrs);
    void putAttribute(int indent, uchar attr);
    void putChar(int indent, char c);
    const TScreenCell* data() const { return cells_; }
    TScreenCell& operator[](int i) { return cells_[i]; }

  private:
    TScreenCell cells_[maxViewWidth];
};

// Length of a "~"-marked text without its tildes.
int cstrlen(std::string_view text);

#pragma once
// TStaticText: a fixed text, wrapped at word boundaries within the view; a
// line that begins with character 3 is centred; "\n" breaks a line. A text
// that comes from a data file may turn these marks off: the bytes are then
// drawn as their glyphs like any other.

#include <string>
#include <string_view>
#include <vector>

#include "tv/view.h"

// The bytes that lay a static text out, not drawn: a leading 3 centres its
// line, a carriage return or a line feed ends it ("\r\n" is one line end).
enum : uchar { tmCentre = 0x01, tmReturn = 0x02, tmLineFeed = 0x04, tmAll = 0x07 };

// One row of laid-out static text.
struct TTextRow {
    std::string text;
    bool centred = false;
};

// Lays text out in rows of width columns: a row breaks after the last whole
// word that fits (a word longer than the row is cut at the row's end) and at
// each line end ("\n", "\r\n" or a lone "\r"). A line that begins with
// character 3 is centred, the rows it wraps into too; the 3 is not shown.
// Blanks at a wrap are dropped; blanks that begin a line are kept. Only the
// marks named in marks act so; the others are text.
std::vector<TTextRow> wrapText(std::string_view text, int width, uchar marks = tmAll);

class TStaticText : public TView {
  public:
    TStaticText(const TRect& bounds, std::string aText);
    void draw() override;
    TPalette getPalette() const override;
    virtual std::string getText() const { return text; }
    std::string text;
    uchar marks = tmAll;
};

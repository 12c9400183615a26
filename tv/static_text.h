#pragma once
// TStaticText: a fixed text, wrapped at word boundaries within the view; a
// line that begins with character 3 is centred; "\n" breaks a line.

#include <string>
#include <string_view>
#include <vector>

#include "tv/view.h"

// One row of laid-out static text.
struct TTextRow {
    std::string text;
    bool centred = false;
};

// Lays text out in rows of width columns: a row breaks after the last whole
// word that fits (a word longer than the row is cut at the row's end) and at
// each line end ("\n", "\r\n" or a lone "\r"). A line that begins with
// character 3 is centred, the rows it wraps into too; the 3 is not shown.
// Blanks at a wrap are dropped; blanks that begin a line are kept.
std::vector<TTextRow> wrapText(std::string_view text, int width);

class TStaticText : public TView {
  public:
    TStaticText(const TRect& bounds, std::string aText);
    void draw() override;
    TPalette getPalette() const override;
    virtual std::string getText() const { return text; }
    std::string text;
};

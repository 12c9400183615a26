#pragma once
// TStaticText: a fixed text, wrapped at word boundaries within the view; a
// line that begins with character 3 is centred; "\n" breaks a line.

#include <string>

#include "tv/view.h"

class TStaticText : public TView {
public:
    TStaticText(const TRect& bounds, std::string aText);
    void draw() override;
    TPalette getPalette() const override;
    virtual std::string getText() const { return text; }
    std::string text;
};

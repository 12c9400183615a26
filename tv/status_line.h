#pragma once
// TStatusLine: the bottom row. Status definitions give, for a range of help
// contexts, the items (text or none, key, command); items with a text are
// shown, every item's key gives its command. After the items comes the hint
// of the current help context, from the replaceable hint().

#include <string>
#include <string_view>
#include <vector>

#include "tv/view.h"

struct TStatusItem {
    std::string text; // "~Alt-X~ Exit"; empty: not shown, key still bound
    ushort keyCode = 0;
    ushort command = 0;
};

struct TStatusDef {
    ushort min = 0, max = 0xFFFF;
    std::vector<TStatusItem> items;
};

class TStatusLine : public TView {
  public:
    TStatusLine(const TRect& bounds, std::vector<TStatusDef> aDefs);
    void draw() override;
    void handleEvent(TEvent& event) override; // pre-process: item keys and clicks
    TPalette getPalette() const override;
    virtual std::string_view hint(ushort aHelpCtx); // empty: no hint
    // Re-reads the help context of the top view and redraws when it changed.
    void update();
    const std::vector<TStatusItem>& currentItems() const;
    // Shows a short message (UTF-8) in the hint's place until the next key
    // or press.
    void tell(std::string message);
    const std::string& told() const { return told_; }
    ushort shownHelpCtx() const { return helpCtxShown_; }

    std::vector<TStatusDef> defs;

  private:
    ushort helpCtxShown_ = hcNoContext;
    std::string told_;
};

#pragma once
// TDialog: a gray, non-resizable window run modally. Esc and the close box end
// it with cmCancel, Enter presses the default button; cmOK, cmCancel, cmYes
// and cmNo end a modal run.

#include "tv/window.h"

class TDialog : public TWindow {
  public:
    TDialog(const TRect& bounds, std::string aTitle);
    void handleEvent(TEvent& event) override;
    bool valid(ushort command) override;
    TPalette getPalette() const override;
};

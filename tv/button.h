#pragma once
// TButton: "~O~K"-style title; press by mouse, Space (when focused), its Alt
// hot key or its letter when the focus is not on a text field, and Enter for
// the default button. Grey and inert while its command is disabled.

#include <string>

#include "tv/view.h"

enum : uchar {
    bfNormal = 0x00,
    bfDefault = 0x01,
    bfLeftJust = 0x02,
    bfBroadcast = 0x04,
};

class TButton : public TView {
  public:
    TButton(const TRect& bounds, std::string aTitle, ushort aCommand, uchar aFlags);
    void draw() override;
    void handleEvent(TEvent& event) override;
    void setState(ushort aState, bool enable) override;
    TPalette getPalette() const override;
    virtual void press(); // sends its command (or broadcasts it with bfBroadcast)
    void makeDefault(bool enable);

    // Grey and inert: disabled by state or because its command is disabled.
    bool isDisabled() const;

    std::string title;
    ushort command;
    uchar flags;
    bool amDefault;

  private:
    bool down_ = false; // held down by the mouse: drawn pressed, without shadow
    bool disabledByCommand_ = false;
    void trackPress(TEvent& event);
    // sfDisabled follows the command, so that Tab and clicks pass a grey button by.
    void followCommand();
};

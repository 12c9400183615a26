#pragma once
// TWindow: a framed group with title, number and standard scroll bars.

#include <string>

#include "tv/group.h"

class TFrame;
class TScrollBar;

enum : uchar { wfMove = 0x01, wfGrow = 0x02, wfClose = 0x04, wfZoom = 0x08 };
enum : ushort { wnNoNumber = 0 };
enum : ushort { sbHorizontal = 0x0000, sbVertical = 0x0001, sbHandleKeyboard = 0x0002 };
enum : short { wpBlueWindow = 0, wpCyanWindow = 1, wpGrayWindow = 2 };

class TWindow : public TGroup {
  public:
    // number: the window number, shown on the frame when it is 1 to 9 (the
    // numbers that Alt-1 to Alt-9 select).
    TWindow(const TRect& bounds, std::string aTitle, short aNumber);

    virtual void close(); // valid(cmClose), then destroyed by its owner
    virtual const std::string& getTitle(short maxSize) const;
    TScrollBar* standardScrollBar(ushort aOptions); // on the frame, inserted
    void handleEvent(TEvent& event) override;       // cmClose, cmZoom, window-number keys
    void setState(ushort aState, bool enable) override;
    void sizeLimits(TPoint& min, TPoint& max) override;
    TPalette getPalette() const override;
    void zoom();

    uchar flags = wfMove | wfGrow | wfClose | wfZoom;
    TRect zoomRect;
    short number;
    short palette = wpBlueWindow;
    TFrame* frame = nullptr;
    std::string title;
};

#pragma once
// Framework commands, event classes, view state and option flags.

#include "tv/types.h"

// Standard commands. 0-99 and 256-999 are the framework's; a program's own
// commands use 100-255 (which can be disabled) or 1000 and above.
enum : ushort {
    cmValid = 0,
    cmQuit = 1,
    cmMenu = 3,
    cmClose = 4,
    cmZoom = 5,
    cmResize = 6,
    cmNext = 7,
    cmPrev = 8,
    cmOK = 10,
    cmCancel = 11,
    cmYes = 12,
    cmNo = 13,
    cmDefault = 14,
    // Broadcasts.
    cmReceivedFocus = 50,
    cmReleasedFocus = 51,
    cmCommandSetChanged = 52,
    cmScrollBarChanged = 53,
    cmScrollBarClicked = 54,
    cmSelectWindowNum = 55,
    cmListItemSelected = 56,
    cmGrabDefault = 61,
    cmReleaseDefault = 62,
    // From the terminal: a typed or pasted character that code page 437
    // cannot hold (infoLong: the character).
    cmCharacterRefused = 63,
};

// Event classes.
enum : ushort {
    evNothing = 0x0000,
    evMouseDown = 0x0001,
    evMouseUp = 0x0002,
    evMouseMove = 0x0004,
    evMouseAuto = 0x0008,
    evMouseWheel = 0x0020,
    evKeyDown = 0x0010,
    evCommand = 0x0100,
    evBroadcast = 0x0200,
    evMouse = 0x002F,
    evKeyboard = 0x0010,
};

// Mouse buttons and event flags.
enum : uchar { mbLeftButton = 0x01, mbRightButton = 0x02, mbMiddleButton = 0x04 };
enum : uchar { meMouseMoved = 0x01, meDoubleClick = 0x02 };
enum : uchar { mwUp = 0x01, mwDown = 0x02 };

// View state flags.
enum : ushort {
    sfVisible = 0x001,
    sfCursorVis = 0x002,
    sfCursorIns = 0x004,
    sfShadow = 0x008,
    sfActive = 0x010,
    sfSelected = 0x020,
    sfFocused = 0x040,
    sfDragging = 0x080,
    sfDisabled = 0x100,
    sfModal = 0x200,
    sfDefault = 0x400,
    sfExposed = 0x800,
};

// View option flags.
enum : ushort {
    ofSelectable = 0x001,
    ofTopSelect = 0x002,
    ofFirstClick = 0x004,
    ofFramed = 0x008,
    ofPreProcess = 0x010,
    ofPostProcess = 0x020,
    ofBuffered = 0x040,
    ofTileable = 0x080,
    ofCenterX = 0x100,
    ofCenterY = 0x200,
    ofCentered = 0x300,
    ofValidate = 0x400,
};

// Grow modes: which edges follow the owner's lower right corner.
enum : uchar {
    gfGrowLoX = 0x01,
    gfGrowLoY = 0x02,
    gfGrowHiX = 0x04,
    gfGrowHiY = 0x08,
    gfGrowAll = 0x0F,
    gfGrowRel = 0x10,
};

// Help contexts.
enum : ushort { hcNoContext = 0, hcDragging = 1 };

// Screen modes: the 8x8-font flag selects 43/50 lines.
enum : ushort { smCO80 = 0x0003, smFont8x8 = 0x0100 };

// Event-routing phases of a group.
enum class Phase { focused, preProcess, postProcess };

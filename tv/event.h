#pragma once
// Events: mouse, keyboard, command and broadcast.

#include "tv/types.h"

struct MouseEventType {
    TPoint where;         // global (screen) coordinates; views convert with makeLocal
    uchar buttons = 0;    // mbLeftButton, ...
    uchar eventFlags = 0; // meDoubleClick, ...
    uchar wheel = 0;      // mwUp / mwDown for evMouseWheel
    ushort controlKeyState = 0;
};

struct KeyDownEvent {
    ushort keyCode = 0; // scan code << 8 | character (CP437)
    ushort controlKeyState = 0;
    uchar charCode() const { return static_cast<uchar>(keyCode & 0xFF); }
};

struct MessageEvent {
    ushort command = 0;
    void* infoPtr = nullptr;
    long infoLong() const { return reinterpret_cast<long>(infoPtr); }
};

struct TEvent {
    ushort what = 0; // evNothing, evKeyDown, ...
    MouseEventType mouse;
    KeyDownEvent keyDown;
    MessageEvent message;

    static TEvent key(ushort keyCode) {
        TEvent e;
        e.what = 0x0010;
        e.keyDown.keyCode = keyCode;
        return e;
    }
    static TEvent command(ushort cmd, void* info = nullptr) {
        TEvent e;
        e.what = 0x0100;
        e.message.command = cmd;
        e.message.infoPtr = info;
        return e;
    }
};

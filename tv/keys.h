#pragma once
// PC key codes: scan code in the high byte, character in the low byte. The
// terminal backends turn their input into these, so tables written for the
// PC keyboard apply as they stand.

#include "tv/types.h"

enum : ushort {
    kbNoKey = 0x0000,
    kbEsc = 0x011B, kbBack = 0x0E08, kbTab = 0x0F09, kbShiftTab = 0x0F00,
    kbEnter = 0x1C0D, kbSpace = 0x3920, kbCtrlEnter = 0x1C0A, kbCtrlBack = 0x0E7F,
    kbF1 = 0x3B00, kbF2 = 0x3C00, kbF3 = 0x3D00, kbF4 = 0x3E00, kbF5 = 0x3F00,
    kbF6 = 0x4000, kbF7 = 0x4100, kbF8 = 0x4200, kbF9 = 0x4300, kbF10 = 0x4400,
    kbF11 = 0x8500, kbF12 = 0x8600,
    kbShiftF1 = 0x5400, kbCtrlF1 = 0x5E00, kbAltF1 = 0x6800, kbAltF3 = 0x6A00,
    kbHome = 0x4700, kbUp = 0x4800, kbPgUp = 0x4900, kbLeft = 0x4B00,
    kbRight = 0x4D00, kbEnd = 0x4F00, kbDown = 0x5000, kbPgDn = 0x5100,
    kbIns = 0x5200, kbDel = 0x5300,
    kbCtrlLeft = 0x7300, kbCtrlRight = 0x7400, kbCtrlEnd = 0x7500, kbCtrlPgDn = 0x7600,
    kbCtrlHome = 0x7700, kbCtrlPgUp = 0x8400,
    kbAltQ = 0x1000, kbAltW = 0x1100, kbAltE = 0x1200, kbAltR = 0x1300, kbAltT = 0x1400,
    kbAltY = 0x1500, kbAltU = 0x1600, kbAltI = 0x1700, kbAltO = 0x1800, kbAltP = 0x1900,
    kbAltA = 0x1E00, kbAltS = 0x1F00, kbAltD = 0x2000, kbAltF = 0x2100, kbAltG = 0x2200,
    kbAltH = 0x2300, kbAltJ = 0x2400, kbAltK = 0x2500, kbAltL = 0x2600,
    kbAltZ = 0x2C00, kbAltX = 0x2D00, kbAltC = 0x2E00, kbAltV = 0x2F00, kbAltB = 0x3000,
    kbAltN = 0x3100, kbAltM = 0x3200,
    kbAlt1 = 0x7800, kbAlt2 = 0x7900, kbAlt3 = 0x7A00, kbAlt4 = 0x7B00, kbAlt5 = 0x7C00,
    kbAlt6 = 0x7D00, kbAlt7 = 0x7E00, kbAlt8 = 0x7F00, kbAlt9 = 0x8000, kbAlt0 = 0x8100,
    kbCtrlA = 0x1E01, kbCtrlC = 0x2E03, kbCtrlD = 0x2004, kbCtrlE = 0x1205,
    kbCtrlF = 0x2106, kbCtrlG = 0x2207, kbCtrlH = 0x2308, kbCtrlK = 0x250B,
    kbCtrlS = 0x1F13, kbCtrlV = 0x2F16, kbCtrlX = 0x2D18, kbCtrlY = 0x1519,
    kbCtrlZ = 0x2C1A,
};

// Shift-state bits of a key event.
enum : ushort {
    kbRightShift = 0x0001, kbLeftShift = 0x0002, kbShift = 0x0003,
    kbCtrlShift = 0x0004, kbAltShift = 0x0008,
};

// The character an Alt-letter or Alt-digit code stands for ('A'..'Z', '0'..'9'),
// or 0 when the code is no Alt-letter.
char getAltChar(ushort keyCode);
// The Alt key code for a letter or digit, or 0.
ushort getAltCode(char c);
// The hot-key letter of a "~X~text" title (upper case), or 0.
char hotKey(const char* title);

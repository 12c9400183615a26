#pragma once
// Message boxes: a small dialog with a text and buttons, run modally.

#include <string_view>

#include "tv/types.h"

class TProgram;
struct TRect;

enum : ushort {
    mfWarning = 0x0000,
    mfError = 0x0001,
    mfInformation = 0x0002,
    mfConfirmation = 0x0003,
    mfYesButton = 0x0100,
    mfNoButton = 0x0200,
    mfOKButton = 0x0400,
    mfCancelButton = 0x0800,
    mfYesNoCancel = mfYesButton | mfNoButton | mfCancelButton,
    mfOKCancel = mfOKButton | mfCancelButton,
};

// Titles "Warning", "Error", "Information", "Confirm". Answers the command
// of the button pressed (cmOK, cmCancel, cmYes, cmNo), cmCancel on Esc.
ushort messageBox(TProgram& app, std::string_view msg, ushort aOptions);
ushort messageBoxRect(TProgram& app, const TRect& r, std::string_view msg, ushort aOptions);

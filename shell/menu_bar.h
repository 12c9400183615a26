#pragma once
// The menu bar of ballorum: System, Issues, Voters and Help.

#include "tv/menu_view.h"

// The menu bar creator handed to the framework: the top row of the
// application's extent.
TMenuBar* createMenuBar(TRect extent);

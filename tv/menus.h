#pragma once
// Menu data: items with a command, a key code, a help context and a shortcut
// text; separators; submenus. Built as nested initializer lists.

#include <memory>
#include <string>
#include <vector>

#include "tv/types.h"

struct TMenu;

struct TMenuItem {
    std::string name;      // "~L~ogin"; empty for a separator
    ushort command = 0;    // 0 for a submenu or a separator
    bool disabled = false; // follows the command set
    ushort keyCode = 0;    // the key that chooses it while no dialog is open
    ushort helpCtx = 0;
    std::string param; // shortcut text shown at the right ("F2")
    std::shared_ptr<TMenu> subMenu;

    bool isSeparator() const { return name.empty() && !subMenu; }
};

struct TMenu {
    std::vector<TMenuItem> items;
    std::size_t deflt = 0; // the item current when the menu opens
};

TMenuItem menuItem(std::string name, ushort command, ushort keyCode, ushort helpCtx,
                   std::string param = {});
TMenuItem menuLine();
TMenuItem subMenu(std::string name, ushort keyCode, ushort helpCtx, std::vector<TMenuItem> items);

// Builders of menu data: items, divider lines and submenus.

#include "tv/menus.h"

#include <utility>

TMenuItem menuItem(std::string name, ushort command, ushort keyCode, ushort helpCtx,
                   std::string param) {
    TMenuItem item;
    item.name = std::move(name);
    item.command = command;
    item.keyCode = keyCode;
    item.helpCtx = helpCtx;
    item.param = std::move(param);
    return item;
}

TMenuItem menuLine() {
    // A default item has an empty name and no submenu, the pair isSeparator() tests for.
    return TMenuItem{};
}

TMenuItem subMenu(std::string name, ushort keyCode, ushort helpCtx, std::vector<TMenuItem> items) {
    TMenuItem item;
    item.name = std::move(name);
    item.keyCode = keyCode;
    item.helpCtx = helpCtx;
    // The menu must exist before its items are moved in; copies of the item share this one TMenu.
    // command stays 0.
    item.subMenu = std::make_shared<TMenu>();
    item.subMenu->items = std::move(items);
    return item;
}

#pragma once
// Menu views: TMenuBar on the top row and TMenuBox for an open submenu. F10
// (cmMenu) or an Alt-letter of a title opens the bar; arrows, Enter, Esc, hot
// letters and the mouse choose; a chosen item's command is put as an event.
// An item whose command is disabled is grey and cannot be chosen, neither from
// the box nor by its key. While a menu is open its help context is the
// current item's.

#include "tv/menus.h"
#include "tv/view.h"

class TMenuView : public TView {
public:
    TMenuView(const TRect& bounds, std::shared_ptr<TMenu> aMenu, TMenuView* aParent = nullptr);
    ushort execute() override; // tracks the menu modally; answers the chosen command or 0
    void handleEvent(TEvent& event) override; // hot keys and item key codes
    ushort getHelpCtx() override;
    TPalette getPalette() const override;
    TMenuItem* findItem(char ch);
    TMenuItem* hotKey(ushort keyCode);

    std::shared_ptr<TMenu> menu;
    TMenuView* parentMenu;
    TMenuItem* current = nullptr;
};

class TMenuBar : public TMenuView {
public:
    TMenuBar(const TRect& bounds, std::shared_ptr<TMenu> aMenu);
    void draw() override;
};

class TMenuBox : public TMenuView {
public:
    TMenuBox(const TRect& bounds, std::shared_ptr<TMenu> aMenu, TMenuView* aParent);
    void draw() override;
};

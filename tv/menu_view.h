#pragma once
// Menu views: TMenuBar on the top row and TMenuBox for an open submenu. F10
// (cmMenu) or an Alt-letter of a title opens the bar; arrows, Enter, Esc, hot
// letters and the mouse choose; a chosen item's command is put as an event.
// An item whose command is disabled is grey and cannot be chosen, neither from
// the box nor by its key. While a menu is open its help context is the
// current item's.

#include <optional>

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

    // Where item `index` of the menu lies (local coordinates); empty when it
    // does not fit.
    virtual TRect getItemRect(std::size_t index) const;
    // The item under a point (global coordinates), or nullptr.
    TMenuItem* itemAt(TPoint where);
    // Grey or not: items follow the command set.
    bool itemDisabled(const TMenuItem& item) const;
    // Re-reads the command set into the items' disabled flags.
    void updateDisabled();
    // The outermost menu of a chain of open menus (the bar, for its boxes).
    TMenuView* rootMenu();

    std::shared_ptr<TMenu> menu;
    TMenuView* parentMenu;
    TMenuItem* current = nullptr;

  protected:
    // How the modal run of an open box ended, for the menu that opened it.
    enum class Exit { chosen, back, closeAll, left, right, title };
    struct Outcome {
        Exit how = Exit::closeAll;
        ushort command = 0;         // chosen: the command to put (0: none)
        TMenuItem* title = nullptr; // title: the bar title to open instead
    };
    // Opens the submenu of item in a box in front of everything and tracks it.
    Outcome openSubMenu(TMenuItem& item);
    // Where the box of a submenu item opens (owner coordinates).
    virtual TPoint subMenuOrigin(std::size_t index) const;
    // The first item that is no divider, going in direction from outside
    // the list: 1 the top one, -1 the bottom one.
    TMenuItem* firstSelectable(int direction);
    TMenuItem* nextSelectable(TMenuItem* from, int direction);
    std::size_t indexOf(const TMenuItem* item) const;
    // Puts a chosen command as the next event, unless it is disabled.
    void putChosen(ushort command);
    // Repaints and has the status line show the current item's hint.
    void showChanges();
};

class TMenuBar : public TMenuView {
  public:
    TMenuBar(const TRect& bounds, std::shared_ptr<TMenu> aMenu);
    void draw() override;
    ushort execute() override;                // from the last title used, no box open
    void handleEvent(TEvent& event) override; // Alt-letters, clicks, cmMenu, then item keys
    TRect getItemRect(std::size_t index) const override;
    // The title an Alt-letter (or the title's own key code) opens, or nullptr.
    TMenuItem* titleFor(ushort keyCode);
    // Tracks the bar from a title, with its box open or not; answers the chosen command or 0.
    ushort track(TMenuItem* start, bool open);

  protected:
    TPoint subMenuOrigin(std::size_t index) const override;

  private:
    // Makes title current: one with a submenu is to open (open set), any
    // other answers its command, none while it is grey.
    std::optional<ushort> chooseTitle(TMenuItem& title, bool& open);
};

class TMenuBox : public TMenuView {
  public:
    // The box is placed at bounds.a and sized to its items; it keeps inside
    // bounds (moved left or up when it would cross bounds.b).
    TMenuBox(const TRect& bounds, std::shared_ptr<TMenu> aMenu, TMenuView* aParent);
    void draw() override;
    ushort execute() override;
    TRect getItemRect(std::size_t index) const override;
    // The size a box needs for a menu.
    static TPoint sizeFor(const TMenu& aMenu);

  protected:
    friend class TMenuView;
    Outcome track();
    TPoint subMenuOrigin(std::size_t index) const override;

  private:
    std::optional<Outcome> onKey(TEvent& event);
    std::optional<Outcome> onMouse(TEvent& event);
    std::optional<Outcome> choose(TMenuItem& item);
};

// Menu views: the bar on the top row and the boxes of its submenus.
//
// Tracking is modal: the bar runs its own event loop while it is open, and
// each open box runs a nested loop in front of everything. A box ends with an
// outcome that the menu which opened it acts on (a choice, back to the bar,
// the neighbouring title, another title, or close all). The command of a
// chosen item is put as the next event once the whole menu has closed.

#include "tv/menu_view.h"

#include <cctype>
#include <memory>

#include "tv/group.h"
#include "tv/keys.h"
#include "tv/program.h"
#include "tv/status_line.h"

namespace {

// Colour indexes of the menu palette (normal, disabled, shortcut, selected,
// selected disabled, selected shortcut), as pairs for moveCStr.
constexpr ushort cpNormal = 0x0301;
// Both halves are equal in the disabled pairs, so the hot letter of a grey item does not stand
// out.
constexpr ushort cpDisabled = 0x0202;
constexpr ushort cpSelected = 0x0604;
constexpr ushort cpSelectedDisabled = 0x0505;

// The low half colours ordinary text; blanks and frames take it from here.
uchar low(TAttrPair pair) {
    return static_cast<uchar>(pair & 0xFF);
}

// Marks a menu modal while it tracks, so that the status line takes its help
// context from it; removed on every way out.
class ModalMark {
  public:
    explicit ModalMark(TView& view) : view_(view) { view_.setState(sfModal, true); }
    // The bar highlights its current title only while it is modal, so it has to be drawn again
    // once the mark is gone.
    ~ModalMark() {
        view_.setState(sfModal, false);
        view_.drawView();
    }
    ModalMark(const ModalMark&) = delete;
    ModalMark& operator=(const ModalMark&) = delete;

  private:
    TView& view_;
};

// Searches depth first and returns the first match, grey or not; callers test for that. Items that
// open a submenu are not matched by their own key, only searched below. The pointer leads into
// menu.items and holds as long as that list is not changed.
TMenuItem* findKey(TMenu& menu, ushort keyCode) {
    for (TMenuItem& item : menu.items) {
        if (item.subMenu) {
            if (TMenuItem* found = findKey(*item.subMenu, keyCode)) return found;
        } else if (item.command != 0 && item.keyCode == keyCode) {
            return &item;
        }
    }
    return nullptr;
}

// Copies the present command state into the disabled flags of the whole tree. Submenu items and
// separators keep their flag. Drawing and choosing do not use this copy but ask itemDisabled.
void markDisabled(TMenu& menu, const TView& view) {
    for (TMenuItem& item : menu.items) {
        if (item.subMenu)
            markDisabled(*item.subMenu, view);
        else if (item.command != 0)
            item.disabled = !view.commandEnabled(item.command);
    }
}

// Wheel and auto-repeat events are left out, so an open box ignores them.
bool isMouse(const TEvent& event) {
    return event.what == evMouseDown || event.what == evMouseUp || event.what == evMouseMove;
}

} // namespace

// ---------------------------------------------------------------- TMenuView

TMenuView::TMenuView(const TRect& bounds, std::shared_ptr<TMenu> aMenu, TMenuView* aParent)
    : TView(bounds), menu(std::move(aMenu)), parentMenu(aParent) {
    // An empty menu stands in for a missing one, so the other methods can use menu without testing
    // it.
    if (!menu) menu = std::make_shared<TMenu>();
    eventMask |= evBroadcast;
}

ushort TMenuView::execute() {
    return 0;
}

void TMenuView::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    switch (event.what) {
    case evKeyDown:
        if (TMenuItem* item = hotKey(event.keyDown.keyCode)) {
            // The key is the item's even while it is grey: it then does nothing.
            clearEvent(event);
            if (!itemDisabled(*item)) putChosen(item->command);
        }
        break;
    case evBroadcast:
        // The event is not cleared, because other views need the same broadcast.
        if (event.message.command == cmCommandSetChanged) {
            updateDisabled();
            drawView();
        }
        break;
    default:
        break;
    }
}

// Starting at this view, the first one with a current item decides, so a box without one speaks
// with the voice of the menu that opened it.
ushort TMenuView::getHelpCtx() {
    // While a menu is open the current item speaks for it; separators are
    // never current, and submenu titles carry their own (normally none).
    for (TMenuView* view = this; view != nullptr; view = view->parentMenu) {
        if (view->current != nullptr) return view->current->helpCtx;
    }
    return helpCtx;
}

TPalette TMenuView::getPalette() const {
    static const char cpMenuView[] = {2, 3, 4, 5, 6, 7};
    return TPalette(cpMenuView, sizeof cpMenuView);
}

TMenuItem* TMenuView::findItem(char ch) {
    const char wanted = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // A zero character must not match an item for which ::hotKey yields 0.
    if (wanted == 0) return nullptr;
    for (TMenuItem& item : menu->items) {
        // The scope sign is needed because the member hotKey hides the global function. Letter
        // case is ignored, the first match wins, and grey items are found too.
        if (!item.isSeparator() && ::hotKey(item.name.c_str()) == wanted) return &item;
    }
    return nullptr;
}

// Covers this menu and everything below it, not the menus above; a box therefore asks rootMenu for
// shortcuts.
TMenuItem* TMenuView::hotKey(ushort keyCode) {
    return keyCode == kbNoKey ? nullptr : findKey(*menu, keyCode);
}

TRect TMenuView::getItemRect(std::size_t) const {
    return {};
}

// Takes a screen position. In a box the result may be a separator, so the caller has to test for
// that.
TMenuItem* TMenuView::itemAt(TPoint where) {
    if (!mouseInView(where)) return nullptr;
    const TPoint local = makeLocal(where);
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
        if (getItemRect(i).contains(local)) return &menu->items[i];
    }
    return nullptr;
}

// Asks for the present state on each call. An item with command 0, such as a plain submenu title,
// is not disabled.
bool TMenuView::itemDisabled(const TMenuItem& item) const {
    return item.command != 0 && !commandEnabled(item.command);
}

void TMenuView::updateDisabled() {
    // Starts at the root, so submenus that are not open are brought up to date as well.
    markDisabled(*rootMenu()->menu, *this);
}

TMenuView* TMenuView::rootMenu() {
    TMenuView* view = this;
    while (view->parentMenu != nullptr)
        view = view->parentMenu;
    return view;
}

// The box exists only during this call. Its bounds reach from the wanted corner to the owner's
// lower right corner, and the constructor fits the real size into them.
TMenuView::Outcome TMenuView::openSubMenu(TMenuItem& item) {
    if (owner == nullptr || !item.subMenu) return {Exit::back};
    const TPoint at = subMenuOrigin(indexOf(&item));
    auto box = std::make_unique<TMenuBox>(TRect(at, owner->size), item.subMenu, this);
    owner->insert(box.get());
    // Declared after box and therefore destroyed before it: the view leaves its owner first and is
    // deleted afterwards, also when track ends by an exception. The owner test covers a box that
    // has been removed already.
    struct Removal {
        TMenuBox& box;
        ~Removal() {
            if (box.owner != nullptr) box.owner->remove(&box);
        }
    } removal{*box};
    return box->track();
}

TPoint TMenuView::subMenuOrigin(std::size_t) const {
    return origin;
}

// Starts at the opposite edge and takes one step, which wraps round to the wanted end and passes
// over separators there. A menu of separators alone gives null.
TMenuItem* TMenuView::firstSelectable(int direction) {
    if (menu->items.empty()) return nullptr;
    TMenuItem* edge = direction > 0 ? &menu->items.back() : &menu->items.front();
    return nextSelectable(edge, direction);
}

// Wraps round at both ends and skips separators but not grey items. With a separator at index 1 of
// 4, going down from 0 gives 2 and from 3 gives 0. After n steps it is back at its start, so a
// single selectable item is its own neighbour.
TMenuItem* TMenuView::nextSelectable(TMenuItem* from, int direction) {
    const std::size_t n = menu->items.size();
    if (n == 0) return nullptr;
    std::size_t i = from != nullptr ? indexOf(from) : (direction > 0 ? n - 1 : 0);
    for (std::size_t step = 0; step < n; ++step) {
        // Adding n before subtracting keeps the unsigned index from wrapping below 0.
        i = direction > 0 ? (i + 1) % n : (i + n - 1) % n;
        if (!menu->items[i].isSeparator()) return &menu->items[i];
    }
    return nullptr;
}

// A null pointer or an item of another menu gives 0 too, so the result does not tell whether the
// item was found.
std::size_t TMenuView::indexOf(const TMenuItem* item) const {
    const TMenuItem* base = menu->items.data();
    return item != nullptr && item >= base && item < base + menu->items.size()
               ? static_cast<std::size_t>(item - base)
               : 0;
}

// Command 0 stands for no choice. The command is checked once more here, because tracking also
// hands back commands that did not come from an item.
void TMenuView::putChosen(ushort command) {
    if (command == 0 || !commandEnabled(command)) return;
    TEvent event = TEvent::command(command);
    putEvent(event);
}

void TMenuView::showChanges() {
    // The (hidden) cursor stands on the current item's text.
    if (current != nullptr) {
        const TRect r = getItemRect(indexOf(current));
        // A title that does not fit on the bar has an empty rectangle, and the cursor then stays
        // where it was.
        if (!r.isEmpty()) setCursor(r.a.x + 1, r.a.y);
    }
    drawView();
    // The hint follows the current item at once, not only at the next idle pass.
    if (TProgram* app = program(); app != nullptr && app->statusLine != nullptr) {
        app->statusLine->update();
    }
}

// ----------------------------------------------------------------- TMenuBar

TMenuBar::TMenuBar(const TRect& bounds, std::shared_ptr<TMenu> aMenu)
    : TMenuView(bounds, std::move(aMenu)) {
    // The right edge follows the owner's width. As a preprocessing view the bar sees keys before
    // the focused view does, so Alt letters and shortcuts work from anywhere.
    growMode = gfGrowHiX;
    options |= ofPreProcess;
}

void TMenuBar::draw() {
    const TAttrPair normal = getColor(cpNormal);
    TDrawBuffer b;
    b.moveChar(0, ' ', low(normal), size.x);
    // current outlives the tracking, so that the menu key can start from it again; the mode
    // therefore decides whether it is highlighted.
    const bool tracking = getState(sfModal);
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
        const TRect r = getItemRect(i);
        // Once one title does not fit, getItemRect gives an empty rectangle for all later ones
        // too.
        if (r.isEmpty()) break;
        const TMenuItem& item = menu->items[i];
        const bool selected = tracking && current == &item;
        const bool grey = itemDisabled(item);
        const TAttrPair color = getColor(selected ? (grey ? cpSelectedDisabled : cpSelected)
                                                  : (grey ? cpDisabled : cpNormal));
        b.moveChar(r.a.x, ' ', low(color), r.width());
        b.moveCStr(r.a.x + 1, item.name, color);
    }
    writeLine(0, 0, size.x, 1, b);
}

TRect TMenuBar::getItemRect(std::size_t index) const {
    // Titles from column 1, each as " title " (its own trailing blanks kept).
    int x = 1;
    // The place of a title depends on all those before it, so they are added up on each call.
    // Titles of 4 and 5 letters take the columns 1 to 6 and 7 to 13, the blank on each side
    // included.
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
        const int width = cstrlen(menu->items[i].name) + 2;
        if (x + width > size.x) return {};
        if (i == index) return {x, 0, x + width, 1};
        x += width;
    }
    return {};
}

TPoint TMenuBar::subMenuOrigin(std::size_t index) const {
    // In the owner's coordinates, directly below the title's left edge.
    return {origin.x + getItemRect(index).a.x, origin.y + 1};
}

// Finds a title by its Alt letter or, if it opens a submenu, by its own key. A title with a plain
// command and a key is left to hotKey, which also checks whether it is grey.
TMenuItem* TMenuBar::titleFor(ushort keyCode) {
    if (keyCode == kbNoKey) return nullptr;
    const char alt = getAltChar(keyCode);
    for (TMenuItem& item : menu->items) {
        if (item.isSeparator()) continue;
        if (item.subMenu && item.keyCode == keyCode) return &item;
        if (alt != 0 && ::hotKey(item.name.c_str()) == alt) return &item;
    }
    return nullptr;
}

// Starts with a title highlighted and no box open. The chosen command is returned to the caller,
// whereas handleEvent puts it as an event.
ushort TMenuBar::execute() {
    TMenuItem* start = current != nullptr ? current : firstSelectable(1);
    return track(start, false);
}

void TMenuBar::handleEvent(TEvent& event) {
    // The event is used up before tracking begins, which reads further events of its own. The
    // command is put last, when the boxes are gone and the bar is no longer modal. With no
    // selectable title nothing is tracked, but the event is still used up.
    auto open = [&](TMenuItem* title, bool withBox) {
        clearEvent(event);
        const ushort chosen = title != nullptr ? track(title, withBox) : 0;
        showChanges(); // the hint of the view below comes back at once
        putChosen(chosen);
    };
    switch (event.what) {
    case evKeyDown:
        // Titles come before the shortcuts that TMenuView handles below, so a title wins when both
        // use the same key.
        if (TMenuItem* title = titleFor(event.keyDown.keyCode)) {
            open(title, true);
            return;
        }
        break;
    case evMouseDown:
        if (mouseInView(event.mouse.where)) {
            TMenuItem* title = itemAt(event.mouse.where);
            // A press on an empty part of the bar highlights the first title without opening its
            // box.
            open(title != nullptr ? title : firstSelectable(1), title != nullptr);
            return;
        }
        break;
    case evCommand:
        if (event.message.command == cmMenu) {
            open(current != nullptr ? current : firstSelectable(1), false);
            return;
        }
        break;
    default:
        break;
    }
    TMenuView::handleEvent(event);
}

// Returns the chosen command, or 0 if there is none. The loop has two states: while open is set
// and the current title has a submenu, the box reads the events; otherwise the bar reads them
// itself.
ushort TMenuBar::track(TMenuItem* start, bool open) {
    // Outside a group no events come: there is nothing to track.
    if (start == nullptr || owner == nullptr) return 0;
    updateDisabled();
    current = start;
    ModalMark modal(*this);
    showChanges();
    for (;;) {
        if (open && current->subMenu) {
            const Outcome r = openSubMenu(*current);
            switch (r.how) {
            case Exit::chosen:
                return r.command;
            case Exit::closeAll:
                return 0;
            case Exit::back:
                open = false;
                break;
            case Exit::left:
                // open stays set here, so the next pass opens the neighbour's box at once. A
                // neighbour without a submenu is only highlighted, and going on from it opens the
                // next box again.
                current = nextSelectable(current, -1);
                break;
            case Exit::right:
                current = nextSelectable(current, 1);
                break;
            case Exit::title:
                current = r.title;
                break;
            }
            showChanges();
            continue;
        }

        TEvent event;
        getEvent(event);
        if (event.what == evKeyDown) {
            const ushort key = event.keyDown.keyCode;
            if (key == kbEsc) return 0;
            if (key == kbLeft || key == kbRight) {
                current = nextSelectable(current, key == kbLeft ? -1 : 1);
            } else if (key == kbDown || key == kbEnter) {
                // An empty result means that tracking goes on, either with open now set or because
                // the title is grey.
                if (const auto chosen = chooseTitle(*current, open)) return *chosen;
            } else if (TMenuItem* title =
                           event.keyDown.charCode() != 0
                               ? findItem(static_cast<char>(event.keyDown.charCode()))
                               : titleFor(key)) {
                if (const auto chosen = chooseTitle(*title, open)) return *chosen;
            } else if (TMenuItem* item = hotKey(key)) {
                // The shortcuts of all submenus work while the bar is active, even with their
                // boxes closed. A grey one leaves the menu as it is.
                if (!itemDisabled(*item)) return item->command;
            }
            showChanges();
        } else if (event.what == evMouseDown) {
            // A press elsewhere closes the menu without a choice and is itself used up.
            if (!mouseInView(event.mouse.where)) return 0;
            if (TMenuItem* title = itemAt(event.mouse.where)) {
                if (const auto chosen = chooseTitle(*title, open)) return *chosen;
                showChanges();
            }
        } else if (event.what == evCommand) {
            // F10 again closes the menu; any other command (Alt-X from the
            // status line) closes it and is then carried out.
            return event.message.command == cmMenu ? 0 : event.message.command;
        }
    }
}

// Makes the title current in every case. For a submenu it only sets the caller's open flag, and
// the box comes up on the next pass of track; a command is returned and ends the tracking.
std::optional<ushort> TMenuBar::chooseTitle(TMenuItem& title, bool& open) {
    current = &title;
    if (title.subMenu) {
        open = true;
        return std::nullopt;
    }
    if (itemDisabled(title)) return std::nullopt;
    return title.command;
}

// ----------------------------------------------------------------- TMenuBox

TPoint TMenuBox::sizeFor(const TMenu& aMenu) {
    // The widest item sets the width: a name of 4, a gap of 2 and a key text of 2 make 8, and the
    // frame with one blank on each side adds 4, so 12. The two border lines are added to the
    // number of items.
    int widest = 0;
    for (const TMenuItem& item : aMenu.items) {
        int width = cstrlen(item.name);
        if (!item.param.empty()) width += 2 + cstrlen(item.param);
        if (item.subMenu) width += 2;
        widest = std::max(widest, width);
    }
    return {widest + 4, static_cast<int>(aMenu.items.size()) + 2};
}

TMenuBox::TMenuBox(const TRect& bounds, std::shared_ptr<TMenu> aMenu, TMenuView* aParent)
    : TMenuView(bounds, std::move(aMenu), aParent) {
    // Uses the member, because the parameter has been moved into the base class by now.
    const TPoint need = sizeFor(*menu);
    // The upper left corner of bounds is a wish, the lower right one a limit. A box 20 wide wished
    // at 70 with the limit 80 moves left to 60. One too large for the limit starts at 0 and is cut
    // at the other end.
    TRect r(bounds.a, bounds.a + need);
    if (r.b.x > bounds.b.x) r.move(std::max(bounds.b.x - need.x, 0) - r.a.x, 0);
    if (r.b.y > bounds.b.y) r.move(0, std::max(bounds.b.y - need.y, 0) - r.a.y);
    locate(r);
    state |= sfShadow;
}

void TMenuBox::draw() {
    const TAttrPair normal = getColor(cpNormal);
    const uchar frame = low(normal);
    const int w = size.x;
    TDrawBuffer b;

    // Draws a whole row with its own end pieces: the top, the bottom and each separator.
    auto border = [&](int y, char left, char fill, char right) {
        b.moveChar(0, fill, frame, w);
        b.putChar(0, left);
        b.putChar(w - 1, right);
        writeLine(0, y, w, 1, b);
    };

    border(0, '\xDA', '\xC4', '\xBF');
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
        const int y = static_cast<int>(i) + 1;
        const TMenuItem& item = menu->items[i];
        if (item.isSeparator()) {
            border(y, '\xC3', '\xC4', '\xB4');
            continue;
        }
        const bool selected = current == &item;
        const bool grey = itemDisabled(item);
        const TAttrPair color = getColor(selected ? (grey ? cpSelectedDisabled : cpSelected)
                                                  : (grey ? cpDisabled : cpNormal));
        // The row is first filled in the item's colour and then gets the frame at both ends, so
        // the highlight stays inside the frame.
        b.moveChar(0, ' ', low(color), w);
        b.moveChar(0, '\xB3', frame, 1);
        b.moveChar(w - 1, '\xB3', frame, 1);
        b.moveCStr(2, item.name, color);
        // The submenu mark takes the place of the key text, so an item with both shows only the
        // mark.
        if (item.subMenu)
            b.putChar(w - 3, '\x10');
        else if (!item.param.empty())
            b.moveCStr(w - 2 - cstrlen(item.param), item.param, color);
        writeLine(0, y, w, 1, b);
    }
    border(size.y - 1, '\xC0', '\xC4', '\xD9');
}

TRect TMenuBox::getItemRect(std::size_t index) const {
    // Row 0 is the frame, so item 0 is on row 1. The rectangle spans the full inner width, and a
    // click beside the text counts too.
    const int y = static_cast<int>(index) + 1;
    return {1, y, size.x - 1, y + 1};
}

TPoint TMenuBox::subMenuOrigin(std::size_t index) const {
    // Beside the box, its first item level with the item that opened it.
    return {origin.x + size.x, origin.y + static_cast<int>(index)};
}

// For a box run by itself: without a menu above it, every outcome but a choice comes to 0.
ushort TMenuBox::execute() {
    const Outcome r = track();
    return r.how == Exit::chosen ? r.command : 0;
}

TMenuView::Outcome TMenuBox::track() {
    if (owner == nullptr) return {Exit::closeAll}; // no events come outside a group
    updateDisabled();
    // A box is made anew for each opening and then has no current item. The menu's preset is taken
    // if it exists and is no separator, otherwise the first selectable item; a menu of separators
    // alone leaves current null.
    if (current == nullptr) {
        TMenuItem* preferred =
            menu->deflt < menu->items.size() ? &menu->items[menu->deflt] : nullptr;
        current =
            preferred != nullptr && !preferred->isSeparator() ? preferred : firstSelectable(1);
    }
    ModalMark modal(*this);
    showChanges();
    for (;;) {
        TEvent event;
        getEvent(event);
        // Stays empty as long as the event does not end this box.
        std::optional<Outcome> outcome;
        if (event.what == evKeyDown)
            outcome = onKey(event);
        else if (isMouse(event))
            outcome = onMouse(event);
        else if (event.what == evCommand)
            outcome = Outcome{event.message.command == cmMenu ? Exit::closeAll : Exit::chosen,
                              event.message.command == cmMenu ? ushort(0) : event.message.command};
        if (outcome) return *outcome;
        // Idle passes are left out, so the box is not redrawn while nothing happens.
        if (event.what != evNothing) showChanges();
    }
}

std::optional<TMenuView::Outcome> TMenuBox::choose(TMenuItem& item) {
    current = &item;
    if (item.subMenu) {
        // Shown before the nested loop starts, which keeps control until it ends; otherwise the
        // old item would stay highlighted beside the new box.
        showChanges();
        const Outcome r = openSubMenu(item);
        // A nested box that went back (Esc, Left) leaves this one open.
        if (r.how == Exit::back || r.how == Exit::left) return std::nullopt;
        // A choice, a change of title or a full close ends this box as well and is handed on
        // outwards.
        return r;
    }
    // A grey item becomes current but does not close the box.
    if (itemDisabled(item)) return std::nullopt;
    return Outcome{Exit::chosen, item.command};
}

std::optional<TMenuView::Outcome> TMenuBox::onKey(TEvent& event) {
    const ushort key = event.keyDown.keyCode;
    // Null when the outermost menu is not a bar; there are then no titles to move to.
    auto* bar = dynamic_cast<TMenuBar*>(rootMenu());
    switch (key) {
    case kbUp:
        current = nextSelectable(current, -1);
        return std::nullopt;
    case kbDown:
        current = nextSelectable(current, 1);
        return std::nullopt;
    case kbHome:
    case kbPgUp:
        current = firstSelectable(1);
        return std::nullopt;
    case kbEnd:
    case kbPgDn:
        current = firstSelectable(-1);
        return std::nullopt;
    case kbEsc:
        return Outcome{Exit::back};
    case kbLeft:
        if (parentMenu == nullptr) return std::nullopt;
        // From a box directly under the bar, Left goes to the previous title; from a deeper one it
        // only returns to the box before it.
        return Outcome{parentMenu == bar ? Exit::left : Exit::back};
    case kbRight:
        // Right opens a submenu if the item has one. Otherwise it closes all boxes up to the bar
        // and goes on to the next title, from any depth.
        if (current != nullptr && current->subMenu) return choose(*current);
        if (bar != nullptr) return Outcome{Exit::right};
        return std::nullopt;
    case kbEnter:
        if (current != nullptr) return choose(*current);
        return std::nullopt;
    default:
        break;
    }
    const uchar ch = event.keyDown.charCode();
    // The order decides between equal keys: first the letters of this box, then for keys without a
    // character the titles of the bar, and last the shortcuts of the whole menu.
    if (ch >= ' ') {
        if (TMenuItem* item = findItem(static_cast<char>(ch))) return choose(*item);
    } else if (ch == 0 && bar != nullptr) {
        if (TMenuItem* title = bar->titleFor(key)) return Outcome{Exit::title, 0, title};
    }
    if (TMenuItem* item = rootMenu()->hotKey(key)) {
        // A grey shortcut is used up without effect and the box stays open.
        if (!itemDisabled(*item)) return Outcome{Exit::chosen, item->command};
    }
    return std::nullopt;
}

std::optional<TMenuView::Outcome> TMenuBox::onMouse(TEvent& event) {
    const TPoint where = event.mouse.where;
    if (mouseInView(where)) {
        TMenuItem* item = itemAt(where);
        if (item == nullptr || item->isSeparator()) return std::nullopt;
        current = item;
        const bool release = event.what == evMouseUp;
        const bool pressOnSubMenu = event.what == evMouseDown && item->subMenu;
        // A command is chosen on release, so the pointer can be pressed on one item and moved to
        // another. A submenu opens on the press already.
        if (release || pressOnSubMenu) return choose(*item);
        return std::nullopt;
    }
    const bool press = event.what == evMouseDown;
    const bool drag = event.what == evMouseMove && event.mouse.buttons != 0;
    // From the nearest menu outwards, since an inner box lies in front of the outer ones where
    // they overlap.
    for (TMenuView* parent = parentMenu; parent != nullptr; parent = parent->parentMenu) {
        if (!parent->mouseInView(where)) continue;
        if (auto* bar = dynamic_cast<TMenuBar*>(parent)) {
            TMenuItem* title = bar->itemAt(where);
            // Releasing the button after the click that opened the box ends up here and leaves it
            // open; so does moving over the bar without a button pressed.
            if (title == nullptr || !(press || drag)) return std::nullopt;
            if (title != bar->current) return Outcome{Exit::title, 0, title};
            // A click on the open title closes the menu; dragging over it does nothing.
            return press ? std::optional<Outcome>(Outcome{Exit::closeAll}) : std::nullopt;
        }
        // In an outer box: close this one and let the outer box take the event.
        if (!press) return std::nullopt;
        // The press becomes the next event and is read by the box that opened this one. If it
        // belongs further out, that box does the same, until the right one is reached.
        putEvent(event);
        return Outcome{Exit::back};
    }
    // A press outside all menus closes everything; moves and releases there change nothing.
    if (press) return Outcome{Exit::closeAll};
    return std::nullopt;
}

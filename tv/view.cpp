/*
 * Implements the base view: a rectangle placed within its owner that can draw, pass events on and
 * hold state flags. Much of the work climbs the owner chain: coordinates add up origins, colours
 * pass through palettes, and program() finds the root that holds the canvas and the command set.
 * drawView only invalidates the program; cells reach the canvas through writeRows, which clips
 * them. State flags change through setState, which also moves the focus and tells the owner.
 * Without a program, redraw requests, cell writes and command changes have no effect.
 */
#include "tv/view.h"

#include <algorithm>
#include <climits>

#include "tv/group.h"
#include "tv/program.h"
#include "tv/streams.h"

namespace {

// The attribute of a colour index that no palette holds: it shows at once.
constexpr uchar kErrorAttr = 0xCF;

// State bits that belong to a running program, not to a stored view.
constexpr ushort kTransientStates =
    sfActive | sfSelected | sfFocused | sfModal | sfExposed | sfDragging;

} // namespace

TView::TView(const TRect& bounds) : origin(bounds.a), size(bounds.b - bounds.a) {}

// Asks the owner to drop the view, so that the group is not left with a pointer to a destroyed
// object.
TView::~TView() {
    if (owner != nullptr) owner->remove(this);
}

// ---- geometry -------------------------------------------------------------

TRect TView::getBounds() const {
    return {origin, origin + size};
}

TRect TView::getExtent() const {
    return {0, 0, size.x, size.y};
}

// Keeps the top left corner and clamps the size to sizeLimits, so a resize moves only the bottom
// right. The inner std::max is needed because std::clamp requires its lower bound not to exceed
// the upper, and an owner may be smaller than the minimum.
void TView::locate(const TRect& bounds) {
    TPoint min, max;
    sizeLimits(min, max);
    TRect r = bounds;
    const int w = std::clamp(r.width(), min.x, std::max(min.x, max.x));
    const int h = std::clamp(r.height(), min.y, std::max(min.y, max.y));
    r.b = {r.a.x + w, r.a.y + h};
    // Unchanged bounds skip changeBounds, and with it the redraw and whatever an override does
    // there.
    if (r == getBounds()) return;
    changeBounds(r);
}

void TView::changeBounds(const TRect& bounds) {
    origin = bounds.a;
    size = bounds.b - bounds.a;
    drawView();
}

// Works out, without applying it, where the view goes after its owner's size changed by delta. The
// owner must already have its new size, since the old one is found by subtracting delta.
void TView::calcBounds(TRect& bounds, TPoint delta) {
    bounds = getBounds();
    const TPoint ownerSize = owner != nullptr ? owner->size : TPoint{};
    const TPoint oldSize = ownerSize - delta;
    // gfGrowRel scales an edge with the owner (a window keeps its share of
    // the desktop); otherwise the edge moves by the owner's change.
    auto follow = [&](int& edge, int d, int oldExtent, int newExtent) {
        // With gfGrowRel, an edge at 40 in an owner that goes from 80 to 120 columns moves to 40 *
        // 120 / 80 = 60; without it, to 40 + 40 = 80. The product is taken in long long so that it
        // cannot overflow int, and an old extent of zero falls back to adding the change, which
        // avoids dividing by zero.
        if ((growMode & gfGrowRel) != 0 && oldExtent > 0)
            edge = static_cast<int>(static_cast<long long>(edge) * newExtent / oldExtent);
        else
            edge += d;
    };
    if ((growMode & gfGrowLoX) != 0) follow(bounds.a.x, delta.x, oldSize.x, ownerSize.x);
    if ((growMode & gfGrowHiX) != 0) follow(bounds.b.x, delta.x, oldSize.x, ownerSize.x);
    if ((growMode & gfGrowLoY) != 0) follow(bounds.a.y, delta.y, oldSize.y, ownerSize.y);
    if ((growMode & gfGrowHiY) != 0) follow(bounds.b.y, delta.y, oldSize.y, ownerSize.y);

    TPoint min, max;
    sizeLimits(min, max);
    const int w = std::clamp(bounds.width(), min.x, std::max(min.x, max.x));
    const int h = std::clamp(bounds.height(), min.y, std::max(min.y, max.y));
    // The edge that follows the owner keeps its place; the other gives way.
    if ((growMode & gfGrowHiX) != 0 && (growMode & gfGrowLoX) == 0)
        bounds.a.x = bounds.b.x - w;
    else
        bounds.b.x = bounds.a.x + w;
    if ((growMode & gfGrowHiY) != 0 && (growMode & gfGrowLoY) == 0)
        bounds.a.y = bounds.b.y - h;
    else
        bounds.b.y = bounds.a.y + h;
}

void TView::sizeLimits(TPoint& min, TPoint& max) {
    min = {0, 0};
    if (owner != nullptr)
        max = owner->size;
    else
        max = {INT_MAX, INT_MAX};
}

// Adds the origins of the view and all its owners, the root's included; makeLocal subtracts the
// same chain, so the two are inverses.
TPoint TView::makeGlobal(TPoint local) const {
    for (const TView* v = this; v != nullptr; v = v->owner)
        local += v->origin;
    return local;
}

TPoint TView::makeLocal(TPoint global) const {
    for (const TView* v = this; v != nullptr; v = v->owner)
        global -= v->origin;
    return global;
}

bool TView::mouseInView(TPoint global) const {
    return getExtent().contains(makeLocal(global));
}

// ---- drawing --------------------------------------------------------------

void TView::draw() {
    TDrawBuffer b;
    b.moveChar(0, ' ', mapColor(1), size.x);
    writeLine(0, 0, size.x, size.y, b);
}

void TView::drawView() {
    if (TProgram* p = program()) p->invalidate();
}

namespace {

// Copies h rows of w cells into the program's canvas at the view's (x, y),
// clipped to the canvas's clip. rowStart(row) says where each row begins in b.
template <class RowStart>
void writeRows(const TView& view, int x, int y, int w, int h, const TDrawBuffer& b,
               RowStart rowStart) {
    TProgram* p = view.program();
    if (p == nullptr || w <= 0 || h <= 0) return;
    // Rows are read from a buffer that holds maxViewWidth cells, so a wider request is cut to keep
    // the reads inside it.
    w = std::min(w, TDrawBuffer::maxViewWidth);
    TProgram::Canvas& cv = p->canvas();
    const TPoint g = view.makeGlobal({x, y});
    for (int row = 0; row < h; ++row) {
        const int gy = g.y + row;
        // The clip is in canvas coordinates and is the only bound tested before the cell index is
        // formed, so it must lie within the canvas.
        if (gy < cv.clip.a.y || gy >= cv.clip.b.y) continue;
        const int start = rowStart(row, w);
        for (int i = 0; i < w; ++i) {
            const int gx = g.x + i;
            if (gx < cv.clip.a.x || gx >= cv.clip.b.x) continue;
            cv.cells[static_cast<std::size_t>(gy * cv.width + gx)] = b.data()[start + i];
        }
    }
}

} // namespace

void TView::writeBuf(int x, int y, int w, int h, const TDrawBuffer& b) {
    // A buffer holds one row of maxViewWidth cells; rows beyond it repeat the last.
    writeRows(*this, x, y, w, h, b, [](int row, int width) {
        // Rows follow each other in the buffer: with a width of 10, row 2 starts at cell 20. The
        // min holds the start back to the last position where a full row still fits.
        return std::min(row * width, TDrawBuffer::maxViewWidth - width);
    });
}

void TView::writeLine(int x, int y, int w, int h, const TDrawBuffer& b) {
    // Each row starts at cell 0, so a single buffer row fills a block h rows high; draw uses this
    // to blank the whole view.
    writeRows(*this, x, y, w, h, b, [](int, int) { return 0; });
}

// color is a palette index, not an attribute: it goes through mapColor here, as in writeStr.
void TView::writeChar(int x, int y, char c, uchar color, int count) {
    if (count <= 0) return;
    TDrawBuffer b;
    b.moveChar(0, c, mapColor(color), count);
    writeLine(x, y, count, 1, b);
}

void TView::writeStr(int x, int y, std::string_view s, uchar color) {
    if (s.empty()) return;
    TDrawBuffer b;
    const int n = b.moveStr(0, s, mapColor(color));
    writeLine(x, y, n, 1, b);
}

TPalette TView::getPalette() const {
    return {};
}

// Translates an index through the palette of each view from this one up to the root; the result of
// one is the index into the next, and the last is the attribute. Views with an empty palette are
// passed over. Valid indexes run from 1 to the palette's size; others end the walk with
// kErrorAttr.
uchar TView::mapColor(uchar index) const {
    for (const TView* v = this; v != nullptr; v = v->owner) {
        const TPalette p = v->getPalette();
        if (p.empty()) continue;
        if (index == 0 || index > p.size()) return kErrorAttr;
        index = p[index];
    }
    return index;
}

// Maps the two bytes separately: 0x0301 puts the attribute for index 3 in the high byte and that
// for 1 in the low. A high byte of 0 means no second colour and stays 0 instead of turning into
// kErrorAttr.
TAttrPair TView::getColor(ushort indexes) const {
    const uchar high = static_cast<uchar>(indexes >> 8);
    const ushort mappedHigh = high != 0 ? static_cast<ushort>(mapColor(high) << 8) : 0;
    return static_cast<TAttrPair>(mappedHigh | mapColor(static_cast<uchar>(indexes & 0xFF)));
}

// ---- cursor ---------------------------------------------------------------

void TView::setCursor(int x, int y) {
    cursor = {x, y};
    drawView();
}

void TView::showCursor() {
    setState(sfCursorVis, true);
}
void TView::hideCursor() {
    setState(sfCursorVis, false);
}

// ---- events ---------------------------------------------------------------

void TView::handleEvent(TEvent& event) {
    (void)event;
}

// The request climbs until an owner's override answers it; a root that does not override this
// reports evNothing.
void TView::getEvent(TEvent& event) {
    if (owner != nullptr)
        owner->getEvent(event);
    else
        event.what = evNothing;
}

void TView::putEvent(TEvent& event) {
    if (owner != nullptr) owner->putEvent(event);
}

void TView::clearEvent(TEvent& event) {
    event.what = evNothing;
    // Records which view used up the event.
    event.message.infoPtr = this;
}

// Waits for an event in mask or the button's release, dropping others on the way. False means
// released, so a caller can track a drag with it as a loop condition.
bool TView::mouseEvent(TEvent& event, ushort mask) {
    do {
        getEvent(event);
    } while ((event.what & (mask | evMouseUp)) == 0);
    return event.what != evMouseUp;
}

// ---- state ----------------------------------------------------------------

void TView::setState(ushort aState, bool enable) {
    const ushort before = state;
    if (enable)
        state |= aState;
    else
        state &= static_cast<ushort>(~aState);
    // Without an actual change nothing is broadcast or redrawn, so setting a flag twice is
    // harmless. A view without an owner still keeps the new flag.
    if (state == before || owner == nullptr) return;

    // A hidden or disabled view gives the focus on; one that can take it
    // again takes it if nobody has it.
    if ((aState & (sfVisible | sfDisabled)) != 0) {
        // The flag is already changed here, so canTakeFocus answers for the new state.
        if (!canTakeFocus() && owner->current == this)
            owner->setCurrent(owner->findNext(this, true));
        else if (canTakeFocus() && owner->current == nullptr)
            select();
    }
    if ((aState & sfFocused) != 0)
        message(owner, evBroadcast, enable ? cmReceivedFocus : cmReleasedFocus, this);
    drawView();
}

ushort TView::getHelpCtx() {
    return getState(sfDragging) ? ushort{hcDragging} : helpCtx;
}

bool TView::valid(ushort command) {
    (void)command;
    return true;
}

void TView::show() {
    setState(sfVisible, true);
}
void TView::hide() {
    setState(sfVisible, false);
}

bool TView::canTakeFocus() const {
    return (options & ofSelectable) != 0 && getState(sfVisible) && !getState(sfDisabled);
}

void TView::select() {
    if (!canTakeFocus() || owner == nullptr) return;
    // The view comes to the front before it becomes current.
    if ((options & ofTopSelect) != 0) makeFirst();
    owner->setCurrent(this);
}

// Unlike select, this can be refused. Owners are focused first, from the outermost in; then the
// current sibling, if it has ofValidate, may keep the focus by failing valid(cmReleasedFocus).
bool TView::focus() {
    if ((state & (sfSelected | sfModal)) != 0) return true;
    if (owner == nullptr) return true;
    if (!getState(sfVisible) || getState(sfDisabled)) return false;
    if (!owner->focus()) return false;
    TView* cur = owner->current;
    if (cur != nullptr && (cur->options & ofValidate) != 0 && !cur->valid(cmReleasedFocus))
        return false;
    select();
    return true;
}

void TView::makeFirst() {
    putInFrontOf(nullptr);
}

// views_ runs from back to front, so a null target, or one not in the list, puts the view at the
// end, in front of all. With A, B, C, putting A in front of B gives B, A, C.
void TView::putInFrontOf(TView* target) {
    if (owner == nullptr || target == this) return;
    auto& views = owner->views_;
    auto self = std::find(views.begin(), views.end(), this);
    if (self == views.end()) return;
    views.erase(self);
    // The target is looked up only after the erase, which can shift positions and invalidate
    // iterators.
    auto at = target != nullptr ? std::find(views.begin(), views.end(), target) : views.end();
    if (at != views.end()) ++at; // just in front of the target
    views.insert(at, this);
    drawView();
}

// ---- modal runs -----------------------------------------------------------

ushort TView::execute() {
    // The base view has no modal loop and ends at once as cancelled.
    return cmCancel;
}

void TView::endModal(ushort command) {
    // The innermost modal view that holds this one ends.
    TView* top = this;
    while (top != nullptr && !top->getState(sfModal))
        top = top->owner;
    // Ending the run is left to the modal view's own override; excluding this keeps the base
    // version from calling itself without end.
    if (top != nullptr && top != this) top->endModal(command);
}

// ---- commands -------------------------------------------------------------

bool TView::commandEnabled(ushort command) const {
    const TProgram* p = program();
    // A view outside a program treats its commands as enabled.
    return p == nullptr || p->commandEnabled(command);
}

void TView::enableCommand(ushort command) {
    if (TProgram* p = program()) p->enableCommand(command);
}

void TView::disableCommand(ushort command) {
    if (TProgram* p = program()) p->disableCommand(command);
}

// ---- data -----------------------------------------------------------------

ushort TView::dataSize() {
    return 0;
}
void TView::getData(void* rec) {
    (void)rec;
}
void TView::setData(const void* rec) {
    (void)rec;
}

// ---- stream form ----------------------------------------------------------

void TView::write(opstream& os) const {
    // The order and widths here must match read. Coordinates are stored as 16-bit two's
    // complement, so -1 is written as 0xFFFF and the cast to short in read restores it.
    for (int v : {origin.x, origin.y, size.x, size.y, cursor.x, cursor.y})
        os.writeWord(static_cast<ushort>(static_cast<short>(v)));
    os.writeByte(growMode);
    os.writeByte(dragMode);
    os.writeWord(helpCtx);
    os.writeWord(state);
    os.writeWord(options);
    os.writeWord(eventMask);
}

// Reads past the end of the stream give zeros and leave is.good() false; that is not tested here,
// so the caller has to look. A negative stored size becomes 0.
void TView::read(ipstream& is) {
    auto word = [&is] { return static_cast<int>(static_cast<short>(is.readWord())); };
    origin.x = word();
    origin.y = word();
    size.x = std::max(0, word());
    size.y = std::max(0, word());
    cursor.x = word();
    cursor.y = word();
    growMode = is.readByte();
    dragMode = is.readByte();
    helpCtx = is.readWord();
    // Focus and modality belong to a running program, never to a stream.
    state = static_cast<ushort>(is.readWord() & ~kTransientStates);
    options = is.readWord();
    eventMask = is.readWord();
}

// The root of the owner chain, or null when it is not a TProgram, as for a view not yet inserted;
// callers must test for that.
TProgram* TView::program() const {
    const TView* v = this;
    while (v->owner != nullptr)
        v = v->owner;
    return dynamic_cast<TProgram*>(const_cast<TView*>(v));
}

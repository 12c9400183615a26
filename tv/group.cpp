#include "tv/group.h"

#include <algorithm>

#include "tv/draw_buffer.h"
#include "tv/keys.h"
#include "tv/program.h"

TGroup::TGroup(const TRect& bounds) : TView(bounds) {
    eventMask = 0xFFFF;
}

TGroup::~TGroup() {
    // The subviews go first, front to back, without telling anyone: the
    // group and its owner are no longer interested in the changes.
    onRemove = nullptr;
    current = nullptr;
    while (!views_.empty()) {
        TView* v = views_.back();
        views_.pop_back();
        v->owner = nullptr;
        delete v;
    }
}

// ---- membership -----------------------------------------------------------

void TGroup::insert(TView* p) {
    insertBefore(p, nullptr);
}

void TGroup::insertBefore(TView* p, TView* target) {
    if (p == nullptr || p == this) return;
    if (p->owner != nullptr) p->owner->remove(p);
    placeInserted(p);
    auto at = std::find(views_.begin(), views_.end(), target);
    views_.insert(at, p);
    p->owner = this;
    // A group's active state covers all its views (a window's frame and bars).
    if (getState(sfActive) && !p->getState(sfActive)) p->setState(sfActive, true);
    // The first view that can take the focus gets it; a window opened on a
    // desktop comes to the front as the active one.
    if (p->canTakeFocus() && (current == nullptr || (p->options & ofTopSelect) != 0)) p->select();
    drawView();
}

void TGroup::placeInserted(TView* p) {
    if ((p->options & ofCenterX) != 0) p->origin.x = (size.x - p->size.x) / 2;
    if ((p->options & ofCenterY) != 0) p->origin.y = (size.y - p->size.y) / 2;
}

void TGroup::remove(TView* p) {
    auto it = std::find(views_.begin(), views_.end(), p);
    if (it == views_.end()) return;
    const bool wasCurrent = current == p;
    if (wasCurrent) setCurrent(nullptr);
    views_.erase(std::find(views_.begin(), views_.end(), p));
    p->owner = nullptr;
    if (p->getState(sfActive)) p->setState(sfActive, false);
    if (wasCurrent) setCurrent(frontSelectable());
    drawView();
    if (onRemove) onRemove(p);
}

void TGroup::destroy(TView* p) {
    if (p == nullptr) return;
    remove(p);
    delete p;
}

bool TGroup::contains(const TView* p) const {
    return std::find(views_.begin(), views_.end(), p) != views_.end();
}

TView* TGroup::first() const {
    return views_.empty() ? nullptr : views_.front();
}

void TGroup::forEach(const std::function<void(TView*)>& action) {
    // A snapshot: an action may insert or remove views.
    const std::vector<TView*> snapshot = views_;
    for (TView* v : snapshot)
        if (contains(v)) action(v);
}

TView* TGroup::firstThat(const std::function<bool(TView*)>& test) {
    const std::vector<TView*> snapshot = views_;
    for (TView* v : snapshot)
        if (contains(v) && test(v)) return v;
    return nullptr;
}

// ---- focus ----------------------------------------------------------------

TView* TGroup::findNext(const TView* from, bool forwards) const {
    const auto n = static_cast<long>(views_.size());
    if (n == 0) return nullptr;
    auto it = std::find(views_.begin(), views_.end(), from);
    long start = it == views_.end() ? (forwards ? -1 : n) : it - views_.begin();
    for (long step = 1; step <= n; ++step) {
        const long i = ((start + (forwards ? step : -step)) % n + n) % n;
        TView* v = views_[static_cast<std::size_t>(i)];
        if (v != from && v->canTakeFocus()) return v;
    }
    return nullptr;
}

TView* TGroup::frontSelectable() const {
    for (auto it = views_.rbegin(); it != views_.rend(); ++it)
        if ((*it)->canTakeFocus()) return *it;
    return nullptr;
}

void TGroup::selectNext(bool forwards) {
    if (TView* p = findNext(current, forwards)) p->select();
}

bool TGroup::focusNext(bool forwards) {
    TView* p = findNext(current, forwards);
    return p == nullptr || p->focus();
}

void TGroup::setCurrent(TView* p) {
    if (current == p) return;
    TView* old = current;
    // current changes first, so that focus broadcasts see the new order.
    current = p;
    if (old != nullptr) {
        if (old->getState(sfFocused)) old->setState(sfFocused, false);
        old->setState(sfSelected, false);
    }
    if (p != nullptr) {
        p->setState(sfSelected, true);
        if (getState(sfFocused)) p->setState(sfFocused, true);
    }
}

// ---- drawing --------------------------------------------------------------

// A view with ofFramed has a single-line box drawn around it, on the cells
// just outside its bounds, in the view's own first colour; views inserted
// later draw over it (a caption set into the box's lower edge).
void TGroup::drawFrameAround(TView* v) {
    const TRect r = v->getBounds();
    const uchar color = v->mapColor(1);
    const int inner = r.width();
    TDrawBuffer b;
    b.moveChar(0, '\xC4', color, inner + 2);
    b.putChar(0, '\xDA');
    b.putChar(inner + 1, '\xBF');
    writeBuf(r.a.x - 1, r.a.y - 1, inner + 2, 1, b);
    b.putChar(0, '\xC0');
    b.putChar(inner + 1, '\xD9');
    writeBuf(r.a.x - 1, r.b.y, inner + 2, 1, b);
    TDrawBuffer side;
    side.moveChar(0, '\xB3', color, 1);
    writeLine(r.a.x - 1, r.a.y, 1, r.height(), side);
    writeLine(r.b.x, r.a.y, 1, r.height(), side);
}

void TGroup::draw() {
    TProgram* prog = program();
    if (prog == nullptr) return;
    TProgram::Canvas& cv = prog->canvas();
    const TRect clip = cv.clip;
    const TPoint base = makeGlobal({0, 0});
    for (TView* v : views_) {
        if (!v->getState(sfVisible)) continue;
        if ((v->options & ofFramed) != 0) drawFrameAround(v);
        TRect bounds = v->getBounds();
        bounds.move(base.x, base.y);
        TRect visible = bounds;
        visible.intersect(clip);
        if (!visible.isEmpty()) {
            cv.clip = visible;
            v->draw();
            cv.clip = clip;
        }
        if (v->getState(sfShadow)) prog->drawShadow(bounds, clip);
    }
    cv.clip = clip;
}

// ---- events ---------------------------------------------------------------

void TGroup::deliver(TView* p, TEvent& event) {
    if (p == nullptr || event.what == evNothing || !contains(p)) return;
    // A control only does what it shows: a hidden view hears no key, hot key
    // or click, and a disabled one no command either.
    if (!p->getState(sfVisible) && (event.what & (evMouse | evKeyboard)) != 0) return;
    if (p->getState(sfDisabled) && (event.what & (evMouse | evKeyboard | evCommand)) != 0) return;
    if ((p->eventMask & event.what) == 0) return;
    p->handleEvent(event);
}

void TGroup::routeFocused(TEvent& event) {
    // A handler may close views (a window closing itself): only views still
    // in the group are looked at.
    const std::vector<TView*> snapshot = views_;
    auto pass = [&](Phase p, ushort option) {
        phase = p;
        for (TView* v : snapshot)
            if (contains(v) && (v->options & option) != 0 && v != current) deliver(v, event);
    };
    pass(Phase::preProcess, ofPreProcess);
    phase = Phase::focused;
    deliver(current, event);
    pass(Phase::postProcess, ofPostProcess);
    phase = Phase::focused;
}

void TGroup::routePositional(TEvent& event) {
    phase = Phase::focused;
    TView* target = nullptr;
    for (auto it = views_.rbegin(); it != views_.rend(); ++it) {
        if ((*it)->getState(sfVisible) && (*it)->mouseInView(event.mouse.where)) {
            target = *it;
            break;
        }
    }
    if (target == nullptr || target->getState(sfDisabled)) return;
    // A press on a view that can take the focus focuses it first; a view
    // that refuses to give up the focus (its input is invalid) eats the press.
    if (event.what == evMouseDown && target->canTakeFocus() && !target->getState(sfSelected)) {
        if (!target->focus()) {
            clearEvent(event);
            return;
        }
    }
    deliver(target, event);
}

void TGroup::routeBroadcast(TEvent& event) {
    const std::vector<TView*> snapshot = views_;
    for (TView* v : snapshot)
        deliver(v, event);
}

void TGroup::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    if ((event.what & (evKeyboard | evCommand)) != 0)
        routeFocused(event);
    else if ((event.what & evMouse) != 0)
        routePositional(event);
    else if ((event.what & evBroadcast) != 0)
        routeBroadcast(event);
}

// ---- geometry and state -----------------------------------------------------

void TGroup::changeBounds(const TRect& bounds) {
    const TPoint delta = (bounds.b - bounds.a) - size;
    if (delta == TPoint{}) {
        TView::changeBounds(bounds);
        return;
    }
    origin = bounds.a;
    size = bounds.b - bounds.a;
    const std::vector<TView*> snapshot = views_;
    for (TView* v : snapshot) {
        if (!contains(v)) continue;
        TRect r;
        v->calcBounds(r, delta);
        v->changeBounds(r);
    }
    drawView();
}

void TGroup::setState(ushort aState, bool enable) {
    TView::setState(aState, enable);
    if ((aState & (sfActive | sfDragging)) != 0) {
        const ushort inherited = aState & (sfActive | sfDragging);
        forEach([&](TView* v) { v->setState(inherited, enable); });
    }
    if ((aState & sfFocused) != 0 && current != nullptr) current->setState(sfFocused, enable);
}

ushort TGroup::getHelpCtx() {
    ushort h = current != nullptr ? current->getHelpCtx() : ushort{hcNoContext};
    if (h == hcNoContext) h = TView::getHelpCtx();
    return h;
}

bool TGroup::valid(ushort command) {
    if (command == cmReleasedFocus) {
        if (current != nullptr && (current->options & ofValidate) != 0)
            return current->valid(command);
        return true;
    }
    return firstThat([command](TView* v) { return !v->valid(command); }) == nullptr;
}

// ---- modal runs -----------------------------------------------------------

ushort TGroup::execView(TView* p) {
    if (p == nullptr) return cmCancel;

    // Everything changed for the run is put back however it ends, also when
    // an exception passes through (the test screen's end of input, a fatal
    // file error that ends the program).
    struct Restore {
        TGroup* group;
        TView* view;
        TView* savedCurrent;
        ushort savedOptions;
        bool inserted;
        ~Restore() {
            if (group->contains(savedCurrent) || savedCurrent == nullptr)
                group->setCurrent(savedCurrent);
            else
                group->setCurrent(group->frontSelectable());
            view->setState(sfModal, false);
            view->options = savedOptions;
            if (inserted) group->remove(view);
        }
    };
    Restore restore{this, p, current, p->options, p->owner == nullptr};

    // A modal view is never left by Tab or a click elsewhere.
    p->options &= static_cast<ushort>(~ofSelectable);
    p->setState(sfModal, true);
    if (restore.inserted) insert(p);
    setCurrent(p);
    return p->execute();
}

ushort TGroup::execute() {
    do {
        endState = 0;
        do {
            TEvent e;
            getEvent(e);
            handleEvent(e);
            if (e.what != evNothing) eventError(e);
        } while (endState == 0);
    } while (!valid(endState));
    return endState;
}

void TGroup::endModal(ushort command) {
    if (getState(sfModal))
        endState = command;
    else
        TView::endModal(command);
}

void TGroup::eventError(TEvent& event) {
    if (owner != nullptr) owner->eventError(event);
}

// ---- data -------------------------------------------------------------------

ushort TGroup::dataSize() {
    unsigned total = 0;
    for (TView* v : views_)
        total += v->dataSize();
    return static_cast<ushort>(total);
}

void TGroup::getData(void* rec) {
    auto* at = static_cast<unsigned char*>(rec);
    for (TView* v : views_) {
        v->getData(at);
        at += v->dataSize();
    }
}

void TGroup::setData(const void* rec) {
    const auto* at = static_cast<const unsigned char*>(rec);
    for (TView* v : views_) {
        v->setData(at);
        at += v->dataSize();
    }
}

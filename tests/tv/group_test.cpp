/*
 * Tests how a group passes focus, events and data records to the views inside it, using probes
 * that log what reaches them. The probe tests put a dialog with three probes on a program's
 * desktop, then change view states or hand events straight to the dialog's handleEvent, so no
 * event loop runs. One test uses a bare group without a program, and the window tests take the
 * desktop itself as the group. Results are read from the group's current pointer, the state flags
 * of the views, and the logged keys, clicks and broadcasts.
 */
#include "tv/group.h"

#include <gtest/gtest.h>

#include "core_fixtures.h"
#include "tv/keys.h"

namespace {

// A dialog with three probes in a row; b is disabled after insertion when asked.
struct ThreeProbes {
    // Insertion order matters to the tests: it decides which probe has the focus first (a), the
    // Tab order and the order of bytes in the data record.
    explicit ThreeProbes(TestProgram& p) {
        dialog = std::make_unique<TDialog>(TRect(0, 0, 30, 6), "Three");
        a = new TProbe(TRect(2, 2, 5, 3), 'a');
        b = new TProbe(TRect(6, 2, 9, 3), 'b');
        c = new TProbe(TRect(10, 2, 13, 3), 'c');
        for (TProbe* v : {a, b, c})
            dialog->insert(v);
        p.app->deskTop->insert(dialog.get());
    }
    ~ThreeProbes() {
        // The desktop has to let go of the dialog before the unique_ptr deletes it, or it would
        // keep a dangling pointer. For the same reason a ThreeProbes is declared after its
        // TestProgram, so that it is destroyed while the desktop still exists.
        if (dialog->owner != nullptr) dialog->owner->remove(dialog.get());
    }
    std::unique_ptr<TDialog> dialog;
    TProbe *a, *b, *c;
};

} // namespace

TEST(GroupFocus, TheFirstSelectableViewInsertedHasTheFocus) {
    TestProgram p;
    ThreeProbes t(p);
    EXPECT_EQ(t.dialog->current, t.a);
    EXPECT_TRUE(t.a->getState(sfFocused));
    EXPECT_TRUE(t.dialog->getState(sfActive));
    EXPECT_FALSE(t.b->getState(sfSelected));
}

TEST(GroupFocus, TabOrderIsInsertionOrderAndSkipsWhatCannotTakeTheFocus) {
    TestProgram p;
    ThreeProbes t(p);
    // With b out of the ring, forward goes a, c, a and backward from a wraps to c. Once b is back
    // and c is hidden, the focus passes the end of the ring to a, and the next step finds b.
    t.b->setState(sfDisabled, true);
    t.dialog->selectNext(true);
    EXPECT_EQ(t.dialog->current, t.c);
    t.dialog->selectNext(true); // wraps
    EXPECT_EQ(t.dialog->current, t.a);
    t.dialog->selectNext(false);
    EXPECT_EQ(t.dialog->current, t.c);
    t.b->setState(sfDisabled, false);
    t.c->hide(); // hiding the focused view moves the focus on
    EXPECT_EQ(t.dialog->current, t.a);
    t.dialog->selectNext(true);
    EXPECT_EQ(t.dialog->current, t.b);
}

TEST(GroupFocus, FocusChangesAreBroadcastToTheOwner) {
    TestProgram p;
    ThreeProbes t(p);
    // Drops whatever the set-up logged, so that only the broadcasts of this one change are
    // compared.
    t.c->broadcasts.clear();
    t.b->select();
    // Released by a, then received by b; every view of the dialog hears both.
    EXPECT_EQ(t.c->broadcasts, (std::vector<ushort>{cmReleasedFocus, cmReceivedFocus}));
    EXPECT_FALSE(t.a->getState(sfFocused));
    EXPECT_TRUE(t.b->getState(sfFocused));
}

TEST(GroupEvents, KeysGoPreProcessFocusedPostProcessInThatOrder) {
    std::vector<char> order;
    struct TOrder : TView {
        TOrder(char m, ushort opts, std::vector<char>& o)
            : TView(TRect(0, 0, 1, 1)), mark(m), log(o) {
            options = opts;
        }
        void handleEvent(TEvent& e) override {
            if (e.what != evKeyDown) return;
            log.push_back(mark);
            // Only a key equal to the mark is taken: 'x' matches no view and passes all three,
            // while '=' stops at the focused one.
            if (e.keyDown.charCode() == static_cast<uchar>(mark)) clearEvent(e);
        }
        char mark;
        std::vector<char>& log;
    };
    TGroup g(TRect(0, 0, 10, 10));
    // Inserted in the reverse of the expected order, so the result can only come from the option
    // flags and not from the position in the group.
    g.insert(new TOrder('>', ofPostProcess, order));
    g.insert(new TOrder('=', ofSelectable, order));
    g.insert(new TOrder('<', ofPreProcess, order));
    TEvent e = TEvent::key('x');
    g.handleEvent(e);
    EXPECT_EQ(order, (std::vector<char>{'<', '=', '>'}));
    // A key the focused view takes goes no further.
    order.clear();
    e = TEvent::key('=');
    g.handleEvent(e);
    EXPECT_EQ(order, (std::vector<char>{'<', '='}));
}

TEST(GroupEvents, AClickFocusesTheViewUnderTheMouseAndReachesIt) {
    TestProgram p;
    ThreeProbes t(p);
    TEvent e;
    e.what = evMouseDown;
    e.mouse.where = t.c->makeGlobal({1, 0});
    t.dialog->handleEvent(e);
    EXPECT_EQ(t.dialog->current, t.c);
    EXPECT_EQ(t.c->clicks, 1);
    EXPECT_EQ(t.a->clicks, 0);
    // A disabled view takes neither the focus nor the press.
    t.b->setState(sfDisabled, true);
    // The event is reused, so its type is set again and the second press does not depend on what
    // handling the first one left behind.
    e.what = evMouseDown;
    e.mouse.where = t.b->makeGlobal({0, 0});
    t.dialog->handleEvent(e);
    EXPECT_EQ(t.dialog->current, t.c);
    EXPECT_EQ(t.b->clicks, 0);
}

TEST(GroupEvents, AHiddenOrDisabledViewTakesNoKeyHotKeyClickOrFocus) {
    TestProgram p;
    ThreeProbes t(p);
    // b and c watch every key after the focused view (as hot-key owners do).
    t.b->options |= ofPostProcess;
    t.c->options |= ofPostProcess;
    t.b->setState(sfDisabled, true);
    t.c->hide();
    // Each event is copied into e because handleEvent takes a non-const reference and may change
    // it.
    for (TEvent e : {TEvent::key('x'), TEvent::key(getAltCode('C'))})
        t.dialog->handleEvent(e);
    EXPECT_EQ(t.a->keys.size(), 2u);
    EXPECT_TRUE(t.b->keys.empty());
    EXPECT_TRUE(t.c->keys.empty());
    for (TProbe* v : {t.b, t.c}) {
        TEvent e;
        e.what = evMouseDown;
        e.mouse.where = v->makeGlobal({0, 0});
        t.dialog->handleEvent(e);
        EXPECT_EQ(v->clicks, 0);
        // select() has no result to check, so its effect is judged by current, which must still be
        // a; focus() also reports the refusal.
        v->select();
        EXPECT_FALSE(v->focus());
        EXPECT_EQ(t.dialog->current, t.a);
    }
    // Disabling the focused view moves the focus on, as hiding it does.
    t.c->show();
    // b is still disabled, so c, visible again, is the only probe left that can take the focus.
    t.a->setState(sfDisabled, true);
    EXPECT_EQ(t.dialog->current, t.c);
}

TEST(GroupData, TransferFollowsInsertionOrder) {
    TestProgram p;
    ThreeProbes t(p);
    auto* plain = new TView(TRect(0, 0, 1, 1)); // no data: takes no room
    // The order is now a, plain, b, c. If plain took a byte, b and c would each read one place too
    // far and the size would be 4.
    t.dialog->insertBefore(plain, t.b);
    EXPECT_EQ(t.dialog->dataSize(), 3);
    const char in[3] = {'x', 'y', 'z'};
    t.dialog->setData(in);
    EXPECT_EQ(t.a->mark, 'x');
    EXPECT_EQ(t.b->mark, 'y');
    EXPECT_EQ(t.c->mark, 'z');
    t.b->mark = 'Y';
    char out[3] = {};
    t.dialog->getData(out);
    // The record has no terminating NUL, so the length is given explicitly.
    EXPECT_EQ(std::string(out, 3), "xYz");
}

TEST(GroupMembership, RemovingTheCurrentViewSelectsAnotherAndTellsTheOwner) {
    TestProgram p;
    TGroup& desk = *p.app->deskTop;
    auto* w1 = new TWindow(TRect(0, 0, 20, 6), "One", 1);
    auto* w2 = new TWindow(TRect(5, 2, 25, 8), "Two", 2);
    desk.insert(w1);
    desk.insert(w2);
    EXPECT_EQ(desk.current, w2); // a new window comes to the front, active
    EXPECT_TRUE(w2->getState(sfActive));
    EXPECT_FALSE(w1->getState(sfActive));
    TView* removed = nullptr;
    desk.onRemove = [&](TView* v) { removed = v; };
    // After this call w2 serves only as an address to compare and is not dereferenced.
    desk.destroy(w2);
    EXPECT_EQ(removed, w2);
    EXPECT_EQ(desk.current, w1);
    EXPECT_TRUE(w1->getState(sfActive));
}

TEST(GroupMembership, SelectingAWindowBringsItToTheFront) {
    TestProgram p;
    TGroup& desk = *p.app->deskTop;
    auto* w1 = new TWindow(TRect(0, 0, 20, 6), "One", 1);
    auto* w2 = new TWindow(TRect(5, 2, 25, 8), "Two", 2);
    desk.insert(w1);
    desk.insert(w2);
    w1->select();
    // The end of subViews() is the front of the screen. Selecting a window moves it there, whereas
    // the probes above keep their Tab order when the focus moves.
    EXPECT_EQ(desk.subViews().back(), w1);
    EXPECT_EQ(desk.current, w1);
}

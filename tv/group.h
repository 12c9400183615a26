#pragma once
// TGroup: a view that owns other views. The order of insertion is the Tab
// order and the z-order (the last inserted is in front). Events are routed in
// phases: positional events to the front-most view under the mouse; focused
// events to views with ofPreProcess, then the current view, then views with
// ofPostProcess; broadcasts to all.

#include <functional>
#include <vector>

#include "tv/view.h"

class TGroup : public TView {
  public:
    explicit TGroup(const TRect& bounds);
    ~TGroup() override; // destroys the subviews

    void insert(TView* p);                      // takes ownership; in front of all
    void insertBefore(TView* p, TView* target); // takes ownership; behind target
    void remove(TView* p);                      // gives ownership back to the caller
    void destroy(TView* p);                     // remove and delete
    bool contains(const TView* p) const;
    const std::vector<TView*>& subViews() const { return views_; }
    TView* first() const;     // first inserted
    TView* current = nullptr; // the selected subview

    void forEach(const std::function<void(TView*)>& action);
    TView* firstThat(const std::function<bool(TView*)>& test);
    void selectNext(bool forwards);
    bool focusNext(bool forwards);
    void setCurrent(TView* p);

    void draw() override; // paints the subviews back to front
    void handleEvent(TEvent& event) override;
    void changeBounds(const TRect& bounds) override;
    void setState(ushort aState, bool enable) override;
    ushort getHelpCtx() override;
    bool valid(ushort command) override; // all subviews valid

    // Runs p modally inside this group: inserts it, runs its event loop until
    // endModal, removes it again (also when an exception passes) and answers
    // the ending command. The caller keeps ownership of p.
    ushort execView(TView* p);
    ushort execute() override;
    void endModal(ushort command) override;
    virtual void eventError(TEvent& event);
    // Places a view that is being inserted: centred where its options ask.
    virtual void placeInserted(TView* p);

    ushort dataSize() override;
    void getData(void* rec) override;
    void setData(const void* rec) override;

    // Called after a subview was removed (closed, destroyed or taken out).
    std::function<void(TView*)> onRemove;

    Phase phase = Phase::focused;
    ushort endState = 0;

  private:
    friend class TView; // z-order changes (makeFirst, putInFrontOf)
    // The next view from `from` in Tab order that can take the focus, or nullptr.
    TView* findNext(const TView* from, bool forwards) const;
    // The front-most view that can take the focus, or nullptr.
    TView* frontSelectable() const;
    void drawFrameAround(TView* v);
    void routeFocused(TEvent& event);
    void routePositional(TEvent& event);
    void routeBroadcast(TEvent& event);
    void deliver(TView* p, TEvent& event);
    std::vector<TView*> views_;
};

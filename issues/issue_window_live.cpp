/*
 * Lets a dialog be ended and built again without the viewer losing their place. Idle events go to
 * onIdle, and placeOf and restorePlace carry the focus and the list's top row across by value,
 * since the old build's views do not outlive it.
 */
#include "issues/issue_window_live.h"

#include "tv/button.h"

void TLiveDialog::handleEvent(TEvent& event) {
    if (event.what == evNothing) {
        if (onIdle) onIdle();
        return;
    }
    TDialog::handleEvent(event);
}

namespace {

ushort commandOf(const TView* view) {
    const auto* button = dynamic_cast<const TButton*>(view);
    return button != nullptr ? button->command : 0;
}

} // namespace

ViewerPlace placeOf(const TDialog& dialog, const TListBox* list) {
    ViewerPlace place;
    if (const TView* focused = dialog.current) {
        place.focusedKind = &typeid(*focused);
        place.focusedCommand = commandOf(focused);
    }
    if (list != nullptr) place.listTop = list->topItem;
    return place;
}

void restorePlace(TDialog& dialog, TListBox* list, const ViewerPlace& place) {
    // The list must already be filled and focused. With 7 rows shown and an old top of 5, only a
    // focused row from 5 to 11 lets the old top return.
    if (list != nullptr && place.listTop <= list->focused &&
        list->focused < place.listTop + list->size.y && place.listTop < list->range) {
        list->topItem = place.listTop;
        list->drawView();
    }
    if (place.focusedKind == nullptr) return;
    for (TView* view : dialog.subViews()) {
        if (typeid(*view) != *place.focusedKind || commandOf(view) != place.focusedCommand)
            continue;
        if (!view->getState(sfVisible) || view->getState(sfDisabled) ||
            (view->options & ofSelectable) == 0)
            continue;
        view->select();
        return;
    }
}

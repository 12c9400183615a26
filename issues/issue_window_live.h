#pragma once
// What keeps an open issue window live: a dialog that runs a function on
// each idle wake-up of the event loop (once a second, the clock's own), and
// the viewer's place (the control in focus, the list's first row shown),
// taken from one build of a window and put into the next, so that a window
// built again for a change elsewhere looks the same to the viewer but for
// what changed.

#include <functional>
#include <typeinfo>

#include "tv/dialog.h"
#include "tv/list_viewer.h"

// A dialog whose onIdle runs whenever the event loop finds no input in its
// wait; onIdle may end the run (endModal) to have the dialog built again.
class TLiveDialog : public TDialog {
  public:
    using TDialog::TDialog;
    std::function<void()> onIdle;
    void handleEvent(TEvent& event) override;
};

// The ending command of a run that onIdle ended for the window to be built
// again; never an event.
inline constexpr ushort cmShowAgain = 1100;

// Where the viewer stands in a dialog: the focused control, known by its
// kind (and a button by its command), and the first row a list box shows.
struct ViewerPlace {
    const std::type_info* focusedKind = nullptr;
    ushort focusedCommand = 0;
    ccIndex listTop = 0;
};

// The place in dialog, list being its list box (or none).
ViewerPlace placeOf(const TDialog& dialog, const TListBox* list);
// Puts the focus on the control of place's kind in dialog, when one is shown
// there (else the focus stays where the build put it), and shows list from
// place's first row while its focused row stays in sight.
void restorePlace(TDialog& dialog, TListBox* list, const ViewerPlace& place);

/*
 * Gives a window dialog behaviour by turning keys into messages: Esc queues a cancel command,
 * which comes back through handleEvent, and Enter broadcasts to the dialog's own views. The four
 * closing commands then end a modal run.
 */
#include "tv/dialog.h"

#include "tv/keys.h"

TDialog::TDialog(const TRect& bounds, std::string aTitle)
    : TWindow(bounds, std::move(aTitle), wnNoNumber) {
    growMode = 0;
    // Without wfGrow and wfZoom the frame offers neither corner resizing nor a zoom box.
    flags = wfMove | wfClose;
    palette = wpGrayWindow;
}

TPalette TDialog::getPalette() const {
    // The dialog's 32 entries are the application's 32 to 63.
    static const TPalette gray = [] {
        std::string entries;
        for (char i = 32; i <= 63; ++i)
            entries += i;
        return TPalette(std::move(entries));
    }();
    return gray;
}

void TDialog::handleEvent(TEvent& event) {
    // The base class goes first, so a key it consumes never reaches the Esc and Enter handling
    // below.
    TWindow::handleEvent(event);
    switch (event.what) {
    case evKeyDown:
        if (event.keyDown.keyCode == kbEsc) {
            TEvent cancel = TEvent::command(cmCancel);
            putEvent(cancel);
            clearEvent(event);
        } else if (event.keyDown.keyCode == kbEnter) {
            // Only this dialog's default button answers, and presses itself.
            clearEvent(event);
            message(this, evBroadcast, cmDefault, nullptr);
        }
        break;
    case evCommand:
        switch (event.message.command) {
        case cmOK:
        case cmCancel:
        case cmYes:
        case cmNo:
            // When not modal, the command stays uncleared for other handlers.
            if (getState(sfModal)) {
                endModal(event.message.command);
                clearEvent(event);
            }
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

bool TDialog::valid(ushort command) {
    // Leaving by cancel never checks the fields.
    return command == cmCancel || TWindow::valid(command);
}

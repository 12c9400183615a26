/*
 * Builds a dialog from an option word and runs it modally on the desktop. The low two bits choose
 * the title, the higher flags the buttons. messageBox measures the wrapped text, sizes and centres
 * a rectangle, then passes it to messageBoxRect, which fills the dialog and answers the command
 * that ended it. Both answer cmCancel at once when there is no desktop.
 */
#include "tv/msgbox.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "tv/button.h"
#include "tv/dialog.h"
#include "tv/program.h"
#include "tv/static_text.h"

namespace {

constexpr int boxWidth = 40;
constexpr int boxHeight = 9;
constexpr int textLeft = 3;
constexpr int textRight = 2; // columns kept free at the right
constexpr int textTop = 2;
constexpr int buttonWidth = 10;
constexpr int buttonGap = 2;

struct ButtonKind {
    ushort flag;
    const char* title;
    ushort command;
};
// Table order is the left-to-right order on screen, and the first entry chosen becomes the default
// button.
constexpr std::array<ButtonKind, 4> buttonKinds{{
    {mfYesButton, "~Y~es", cmYes},
    {mfNoButton, "~N~o", cmNo},
    {mfOKButton, "O~K~", cmOK},
    {mfCancelButton, "Cancel", cmCancel},
}};

const char* titleFor(ushort options) {
    static constexpr std::array<const char*, 4> titles{"Warning", "Error", "Information",
                                                       "Confirm"};
    // The mask drops the button flags and keeps the index within 0 to 3: mfOKButton |
    // mfInformation is 0x0402, giving 2, "Information".
    return titles[options & 0x3];
}

// Every line of the message centred: the mark goes in front of each.
std::string centred(std::string_view msg) {
    std::string s = "\x03";
    for (char c : msg) {
        s += c;
        if (c == '\n') s += '\x03';
    }
    return s;
}

int textWidth(int width) {
    return width - textLeft - textRight;
}

// Rows of text the box has room for at a height: those above the buttons.
int textRows(int height) {
    // The 3 matches the text's bottom edge at height - 3 in messageBoxRect; height 9 leaves 4
    // rows.
    return height - textTop - 3;
}

} // namespace

ushort messageBoxRect(TProgram& app, const TRect& r, std::string_view msg, ushort aOptions) {
    if (app.deskTop == nullptr) return cmCancel;
    auto dialog = std::make_unique<TDialog>(r, titleFor(aOptions));
    const int width = dialog->size.x, height = dialog->size.y;
    dialog->insert(
        new TStaticText(TRect(textLeft, textTop, width - textRight, height - 3), centred(msg)));

    std::vector<const ButtonKind*> chosen;
    for (const ButtonKind& kind : buttonKinds)
        if ((aOptions & kind.flag) != 0) chosen.push_back(&kind);
    const int count = static_cast<int>(chosen.size());
    // Centres the row of buttons: three take 34 columns, so at width 40 they start at 3, 15 and
    // 27.
    int x = (width - (count * buttonWidth + (count - 1) * buttonGap)) / 2;
    TButton* first = nullptr;
    for (int i = 0; i < count; ++i) {
        const ButtonKind& kind = *chosen[static_cast<std::size_t>(i)];
        auto* button = new TButton(TRect(x, height - 3, x + buttonWidth, height - 1), kind.title,
                                   kind.command, i == 0 ? bfDefault : bfNormal);
        dialog->insert(button);
        if (first == nullptr) first = button;
        x += buttonWidth + buttonGap;
    }
    if (first != nullptr) first->select(); // the first button, the default, has the focus
    return app.deskTop->execView(dialog.get());
}

ushort messageBox(TProgram& app, std::string_view msg, ushort aOptions) {
    if (app.deskTop == nullptr) return cmCancel;
    const TPoint desk = app.deskTop->size;
    // The box grows downwards as far as the desktop allows for a long message.
    const int rowsNeeded = static_cast<int>(wrapText(centred(msg), textWidth(boxWidth)).size());
    // Six wrapped rows give 9 + 6 - 4 = 11. The inner max keeps the upper limit from falling below
    // boxHeight, which std::clamp requires, so a desktop under 9 rows still gets height 9.
    const int height = std::clamp(boxHeight + rowsNeeded - textRows(boxHeight), boxHeight,
                                  std::max(boxHeight, desk.y));
    TRect r(0, 0, boxWidth, height);
    r.move((desk.x - boxWidth) / 2, (desk.y - height) / 2);
    return messageBoxRect(app, r, msg, aOptions);
}

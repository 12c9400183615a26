#include "shell/info_panel.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "program/workstation.h"
#include "tv/draw_buffer.h"

namespace {

// Colour indexes: the panel has no palette, nor has the desktop, so they
// reach the application palette directly.
constexpr uchar panelColor = 13;
constexpr uchar logoDarker = 2; // the logo is the panel's attribute minus 2

// The product name in CP437 box-drawing characters:
//   ╔╗ ╔═╗╦ ╦ ╔═╗╦═╗╦ ╦╔╦╗
//   ╠╩╗╠═╣║ ║ ║ ║╠╦╝║ ║║║║
//   ╚═╝╩ ╩╩═╩═╚═╝╩╚═╚═╝╩ ╩
//   ──────────────────────
// 22 columns, so it ends before the system counts at column 60.
constexpr std::array<std::string_view, 4> logo{
    "\xC9\xBB \xC9\xCD\xBB\xCB \xCB \xC9\xCD\xBB\xCB\xCD\xBB\xCB \xCB\xC9\xCB\xBB",
    "\xCC\xCA\xBB\xCC\xCD\xB9\xBA \xBA \xBA \xBA\xCC\xCB\xBC\xBA \xBA\xBA\xBA\xBA",
    "\xC8\xCD\xBC\xCA \xCA\xCA\xCD\xCA\xCD\xC8\xCD\xBC\xCA\xC8\xCD\xC8\xCD\xBC\xCA \xCA",
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4",
};

constexpr int logoColumn = 37;
constexpr int logoFirstRow = 3;
constexpr int leftColumn = 1;
constexpr int numberColumn = 14;
constexpr int nameColumn = 20;
constexpr int infoColumn = 60;
// The counts follow their 15-column labels ("# Voters     : "), so that
// the label's blank stays between the colon and the number.
constexpr int countColumn = 75;

struct Placed {
    int column;
    std::string_view text;
    bool isLogo = false;
};

// The texts of panel row y, left to right.
std::vector<Placed> textsOfRow(int y, const Workstation& ws, std::string_view number) {
    std::vector<Placed> texts;
    if (y >= logoFirstRow && y < logoFirstRow + static_cast<int>(logo.size()))
        texts.push_back({logoColumn, logo[static_cast<std::size_t>(y - logoFirstRow)], true});
    switch (y) {
    case 2:
        texts.push_back({leftColumn, "ACCOUNT #"});
        texts.push_back({numberColumn, number});
        texts.push_back({nameColumn, ws.currentUser.name});
        texts.push_back({infoColumn, "SYSTEM INFO"});
        break;
    case 3:
        texts.push_back({leftColumn, "----------------"});
        texts.push_back({infoColumn, "-----------"});
        break;
    case 4:
        texts.push_back({infoColumn, "# Voters     : "});
        texts.push_back({countColumn, ws.voterCountText});
        break;
    case 5:
        texts.push_back({infoColumn, "# Categories : "});
        texts.push_back({countColumn, ws.categoryCountText});
        break;
    case 6:
        texts.push_back({infoColumn, "# Issues     : "});
        texts.push_back({countColumn, ws.issueCountText});
        break;
    default:
        break;
    }
    return texts;
}

} // namespace

TInfoPanel::TInfoPanel(const TRect& bounds, const Workstation& workstation)
    : TView(bounds), ws_(workstation) {}

void TInfoPanel::draw() {
    const uchar color = mapColor(panelColor);
    const uchar logoColor = static_cast<uchar>(color - logoDarker);
    // Before the first log-in nobody is at the workstation: no number.
    const std::int16_t account = ws_.currentUser.accountNumber;
    const std::string number = account >= 0 ? std::to_string(account) : std::string();

    for (int y = 0; y < size.y; ++y) {
        TDrawBuffer b;
        b.moveChar(0, ' ', color, size.x);
        for (const Placed& p : textsOfRow(y, ws_, number)) {
            if (p.column >= size.x) continue;
            const auto room = static_cast<std::size_t>(size.x - p.column);
            b.moveStr(p.column, p.text.substr(0, room), p.isLogo ? logoColor : color);
        }
        writeLine(0, y, size.x, 1, b);
    }
}

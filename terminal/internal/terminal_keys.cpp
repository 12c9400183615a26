// Decoding of terminal input into PC key codes and mouse events.

#include "terminal/internal/terminal_keys.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "tv/commands.h"
#include "tv/cp437.h"
#include "tv/keys.h"

namespace {

constexpr char32_t escape = 0x1B;

// Scan codes of the letters on the PC keyboard, row by row.
uchar letterScan(char32_t ch) {
    static constexpr struct {
        const char* row;
        uchar first;
    } rows[] = {{"QWERTYUIOP", 0x10}, {"ASDFGHJKL", 0x1E}, {"ZXCVBNM", 0x2C}};
    if (ch >= 'a' && ch <= 'z') ch -= 'a' - 'A';
    if (ch < 'A' || ch > 'Z') return 0;
    for (const auto& r : rows) {
        if (const char* at = std::strchr(r.row, static_cast<int>(ch))) {
            return static_cast<uchar>(r.first + (at - r.row));
        }
    }
    return 0;
}

// Alt with a letter or digit: the scan code alone (Alt-1 .. Alt-0 are 0x78 .. 0x81).
ushort altCode(char32_t ch) {
    if (ch >= '1' && ch <= '9') return static_cast<ushort>((0x78 + (ch - '1')) << 8);
    if (ch == '0') return 0x8100;
    if (const uchar scan = letterScan(ch)) return static_cast<ushort>(scan << 8);
    return kbNoKey;
}

bool isAlnum(char32_t ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

// The numbers of a parameter string "1;5" (empty fields count as 0); false
// when it holds anything else.
bool parseParams(const std::string& text, std::vector<int>& out) {
    out.assign(1, 0);
    for (char c : text) {
        if (c == ';') {
            out.push_back(0);
        } else if (c >= '0' && c <= '9') {
            if (out.back() > 9999) return false;
            out.back() = out.back() * 10 + (c - '0');
        } else {
            return false;
        }
    }
    return true;
}

struct TildeKey {
    int number;
    TermKey key;
};
constexpr TildeKey tildeKeys[] = {
    {1, TermKey::home}, {2, TermKey::ins},  {3, TermKey::del},  {4, TermKey::end},
    {5, TermKey::pgUp}, {6, TermKey::pgDn}, {7, TermKey::home}, {8, TermKey::end},
    {11, TermKey::f1},  {12, TermKey::f2},  {13, TermKey::f3},  {14, TermKey::f4},
    {15, TermKey::f5},  {17, TermKey::f6},  {18, TermKey::f7},  {19, TermKey::f8},
    {20, TermKey::f9},  {21, TermKey::f10}, {23, TermKey::f11}, {24, TermKey::f12},
};

TermKey letterKey(char final) {
    switch (final) {
    case 'A':
        return TermKey::up;
    case 'B':
        return TermKey::down;
    case 'C':
        return TermKey::right;
    case 'D':
        return TermKey::left;
    case 'H':
        return TermKey::home;
    case 'F':
        return TermKey::end;
    case 'Z':
        return TermKey::backTab;
    case 'P':
        return TermKey::f1;
    case 'Q':
        return TermKey::f2;
    case 'R':
        return TermKey::f3;
    case 'S':
        return TermKey::f4;
    case 'M':
        return TermKey::enter; // keypad Enter in application mode
    default:
        return TermKey::none;
    }
}

// Keypad keys in application mode (Esc O p .. y and friends) type their character.
char32_t keypadChar(char final) {
    if (final >= 'p' && final <= 'y') return static_cast<char32_t>('0' + (final - 'p'));
    switch (final) {
    case 'n':
        return '.';
    case 'k':
        return '+';
    case 'm':
        return '-';
    case 'j':
        return '*';
    case 'o':
        return '/';
    case 'X':
        return '=';
    default:
        return 0;
    }
}

} // namespace

ushort pcKeyCode(TermKey key, uchar modifiers) {
    const bool alt = modifiers & tmAlt, ctrl = modifiers & tmCtrl, shift = modifiers & tmShift;
    if (key >= TermKey::f1 && key <= TermKey::f10) {
        const int n = static_cast<int>(key) - static_cast<int>(TermKey::f1);
        const int scan = alt ? 0x68 : ctrl ? 0x5E : shift ? 0x54 : 0x3B;
        return static_cast<ushort>((scan + n) << 8);
    }
    if (key == TermKey::f11 || key == TermKey::f12) {
        const int n = key == TermKey::f12 ? 1 : 0;
        const int scan = alt ? 0x8B : ctrl ? 0x89 : shift ? 0x87 : 0x85;
        return static_cast<ushort>((scan + n) << 8);
    }
    // Scan codes: plain (Shift gives the same), Ctrl, Alt.
    struct Nav {
        TermKey key;
        uchar plain, ctrl, alt;
    };
    static constexpr Nav nav[] = {
        {TermKey::up, 0x48, 0x8D, 0x98},   {TermKey::down, 0x50, 0x91, 0xA0},
        {TermKey::left, 0x4B, 0x73, 0x9B}, {TermKey::right, 0x4D, 0x74, 0x9D},
        {TermKey::home, 0x47, 0x77, 0x97}, {TermKey::end, 0x4F, 0x75, 0x9F},
        {TermKey::pgUp, 0x49, 0x84, 0x99}, {TermKey::pgDn, 0x51, 0x76, 0xA1},
        {TermKey::ins, 0x52, 0x92, 0xA2},  {TermKey::del, 0x53, 0x93, 0xA3},
    };
    for (const Nav& n : nav) {
        if (n.key != key) continue;
        if (!alt && !ctrl && shift && key == TermKey::ins) return 0x0500; // Shift-Ins
        if (!alt && !ctrl && shift && key == TermKey::del) return 0x0700; // Shift-Del
        return static_cast<ushort>((alt ? n.alt : ctrl ? n.ctrl : n.plain) << 8);
    }
    switch (key) {
    case TermKey::backTab:
        return kbShiftTab;
    case TermKey::enter:
        return alt ? 0x1C00 : ctrl ? kbCtrlEnter : kbEnter;
    case TermKey::backspace:
        return alt ? 0x0E00 : ctrl ? kbCtrlBack : kbBack;
    default:
        return kbNoKey;
    }
}

ushort pcCharCode(char32_t ch) {
    switch (ch) {
    case '\r':
    case '\n':
        return kbEnter;
    case '\t':
        return kbTab;
    case 0x08:
    case 0x7F:
        return kbBack;
    case escape:
        return kbEsc;
    case ' ':
        return kbSpace;
    case 0x00:
        return 0x0300; // Ctrl-@ (Ctrl-Space)
    case 0x1C:
        return 0x2B1C;
    case 0x1D:
        return 0x1B1D;
    case 0x1E:
        return 0x071E;
    case 0x1F:
        return 0x0C1F;
    default:
        break;
    }
    if (ch < 0x20) {
        return static_cast<ushort>(letterScan(U'A' + (ch - 1)) << 8 | ch); // Ctrl-A .. Ctrl-Z
    }
    if (ch < 0x7F) return static_cast<ushort>(ch);
    // Beyond ASCII: the CP437 byte, when there is one and it is no control
    // position; a letter the code page holds only in its other case comes in
    // that case, so that "NÚÑEZ" can still be typed (names match either case).
    const int byte = unicodeToCp437AnyCase(ch);
    return byte >= 0x80 ? static_cast<ushort>(byte) : ushort(kbNoKey);
}

ushort pcShiftState(uchar modifiers) {
    ushort state = 0;
    if (modifiers & tmShift) state |= kbLeftShift;
    if (modifiers & tmCtrl) state |= kbCtrlShift;
    if (modifiers & tmAlt) state |= kbAltShift;
    return state;
}

// ------------------------------------------------------------ TTerminalInput

void TTerminalInput::putChar(char32_t ch, long long nowMs) {
    const char c = ch < 0x80 ? static_cast<char>(ch) : '\0';
    switch (state_) {
    case State::ground:
        if (ch == escape)
            state_ = State::esc;
        else
            ground(ch, false);
        return;
    case State::esc:
        if (ch == '[') {
            state_ = State::csi;
            params_.clear();
        } else if (ch == 'O') {
            state_ = State::ss3;
            params_.clear();
        } else if (ch == escape) {
            if (!pasting_) key(kbEsc); // Esc Esc: the first was the Esc key
        } else {
            state_ = State::ground;
            ground(ch, true);
        }
        return;
    case State::csi:
        if (ch >= 0x20 && ch <= 0x3F) {
            params_ += c;
            if (params_.size() > maxSequence) state_ = State::skip;
        } else if (ch >= 0x40 && ch <= 0x7E) {
            finishCsi(c, nowMs);
        } else {
            // Not a sequence after all: start again with this character.
            state_ = State::ground;
            putChar(ch, nowMs);
        }
        return;
    case State::ss3:
        if ((ch >= '0' && ch <= '9') || ch == ';') {
            params_ += c;
            if (params_.size() > maxSequence) state_ = State::skip;
            return;
        }
        state_ = State::ground;
        if (pasting_ || c == '\0') return;
        if (const char32_t typed = keypadChar(c)) {
            key(pcCharCode(typed));
        } else if (const TermKey k = letterKey(c); k != TermKey::none && k != TermKey::backTab) {
            std::vector<int> p;
            const int mod = parseParams(params_, p) && p.back() >= 2 ? p.back() - 1 : 0;
            key(pcKeyCode(k, static_cast<uchar>(mod)), pcShiftState(static_cast<uchar>(mod)));
        }
        return;
    case State::linuxF:
        state_ = State::ground;
        if (!pasting_ && ch >= 'A' && ch <= 'E') {
            const auto k = static_cast<TermKey>(static_cast<int>(TermKey::f1) + (ch - 'A'));
            key(pcKeyCode(k, 0));
        }
        return;
    case State::skip:
        if (ch >= 0x40 && ch <= 0x7E)
            state_ = State::ground;
        else if (ch == escape)
            state_ = State::esc;
        return;
    case State::x10:
        // Button, column and row, each plus 32.
        params_ += static_cast<char>(std::min<char32_t>(ch, 0xFF));
        if (params_.size() == 3) {
            state_ = State::ground;
            const auto byte = [&](std::size_t i) { return static_cast<uchar>(params_[i]) - 32; };
            if (!pasting_) mouseReport(byte(0), byte(1), byte(2), (byte(0) & 3) == 3, nowMs);
        }
        return;
    }
}

void TTerminalInput::ground(char32_t ch, bool alt) {
    if (pasting_) {
        pasted(ch);
        return;
    }
    if (alt && isAlnum(ch)) {
        key(altCode(ch), kbAltShift);
        return;
    }
    ushort code = pcCharCode(ch);
    if (code == kbNoKey && ch >= 0x80) refused(ch);
    if (alt) {
        // Alt with Enter or Backspace has PC codes of its own; other keys keep theirs.
        if (code == kbEnter)
            code = pcKeyCode(TermKey::enter, tmAlt);
        else if (code == kbBack)
            code = pcKeyCode(TermKey::backspace, tmAlt);
    }
    key(code, alt ? kbAltShift : 0);
}

void TTerminalInput::pasted(char32_t ch) {
    // Pasted text arrives as typed text. Line ends and tabs become blanks, so
    // that a pasted line break never acts as Enter on a dialog; other control
    // characters are dropped.
    const bool cr = ch == '\r';
    const bool lfAfterCr = ch == '\n' && pastedCr_;
    pastedCr_ = cr;
    if (lfAfterCr) return;
    if (ch == '\r' || ch == '\n' || ch == '\t') ch = ' ';
    if (ch < 0x20 || ch == 0x7F) return;
    const ushort code = pcCharCode(ch);
    if (code == kbNoKey) refused(ch);
    key(code);
}

void TTerminalInput::finishCsi(char final, long long nowMs) {
    state_ = State::ground;
    if (!params_.empty() && params_[0] == '<' && (final == 'M' || final == 'm')) {
        sgrMouse(final, nowMs);
        return;
    }
    if (final == '[' && params_.empty()) {
        state_ = State::linuxF; // the Linux console's F1 .. F5: Esc [ [ A .. E
        return;
    }
    if (final == 'M' && params_.empty()) {
        state_ = State::x10; // an old-style mouse report: three bytes follow
        return;
    }
    std::vector<int> p;
    if (!parseParams(params_, p)) return; // replies and private sequences are not keys
    if (final == '~' && (p[0] == 200 || p[0] == 201)) {
        pasting_ = p[0] == 200;
        pastedCr_ = false;
        return;
    }
    if (pasting_) return;
    const int mod = p.size() >= 2 && p[1] >= 2 ? p[1] - 1 : 0;
    TermKey k = TermKey::none;
    if (final == '~') {
        for (const TildeKey& t : tildeKeys) {
            if (t.number == p[0]) k = t.key;
        }
    } else if (final != 'M') {
        k = letterKey(final);
    }
    if (k == TermKey::none) return;
    key(pcKeyCode(k, static_cast<uchar>(mod)), pcShiftState(static_cast<uchar>(mod)));
}

void TTerminalInput::sgrMouse(char final, long long nowMs) {
    std::vector<int> p;
    if (!parseParams(params_.substr(1), p) || p.size() != 3) return;
    mouseReport(p[0], p[1], p[2], final == 'm', nowMs);
}

void TTerminalInput::mouseReport(int code, int x, int y, bool release, long long nowMs) {
    // code: button in the low two bits, 4 Shift, 8 Alt, 16 Ctrl, 32 motion,
    // 64 wheel; x and y count from 1.
    TMouseReport r;
    r.button = static_cast<uchar>(code & 3);
    r.where = {std::max(x - 1, 0), std::max(y - 1, 0)};
    r.modifiers = static_cast<uchar>(((code & 4) ? tmShift : 0) | ((code & 8) ? tmAlt : 0) |
                                     ((code & 16) ? tmCtrl : 0));
    if (code & 64) {
        if ((code & 3) > 1) return; // sideways wheel: not used
        r.kind = (code & 3) == 0 ? TMouseReport::wheelUp : TMouseReport::wheelDown;
    } else if (code & 32) {
        r.kind = TMouseReport::motion;
    } else {
        r.kind = release ? TMouseReport::release : TMouseReport::press;
    }
    putMouse(r, nowMs);
}

void TTerminalInput::putKey(TermKey k, uchar modifiers) {
    // An Esc before a key that curses decoded was the Esc key: terminals send
    // Alt with such keys as a modifier parameter, never as an Esc prefix.
    const bool escFirst = state_ == State::esc;
    state_ = State::ground;
    if (pasting_) return;
    if (escFirst) key(kbEsc);
    key(pcKeyCode(k, modifiers), pcShiftState(modifiers));
}

void TTerminalInput::putMouse(const TMouseReport& report, long long nowMs) {
    if (state_ == State::esc) state_ = State::ground;
    static constexpr uchar masks[] = {mbLeftButton, mbMiddleButton, mbRightButton, 0};
    const uchar mask = masks[report.button & 3];
    TEvent e;
    e.mouse.where = report.where;
    e.mouse.controlKeyState = pcShiftState(report.modifiers);
    switch (report.kind) {
    case TMouseReport::wheelUp:
    case TMouseReport::wheelDown:
        e.what = evMouseWheel;
        e.mouse.wheel = report.kind == TMouseReport::wheelUp ? mwUp : mwDown;
        e.mouse.buttons = held_;
        break;
    case TMouseReport::press:
        if (mask == 0) return;
        held_ |= mask;
        e.what = evMouseDown;
        e.mouse.buttons = held_;
        if (mask == lastPressButton_ && report.where == lastPressAt_ &&
            nowMs - lastPressMs_ <= doubleClickMs) {
            e.mouse.eventFlags = meDoubleClick;
            lastPressAt_ = {-1, -1}; // a third press starts over
        } else {
            lastPressAt_ = report.where;
            lastPressButton_ = mask;
            lastPressMs_ = nowMs;
        }
        break;
    case TMouseReport::release:
        held_ = mask == 0 ? 0 : static_cast<uchar>(held_ & ~mask);
        e.what = evMouseUp;
        e.mouse.buttons = held_;
        break;
    case TMouseReport::motion:
        if (held_ == 0) return; // only drags matter
        e.what = evMouseMove;
        e.mouse.buttons = held_;
        e.mouse.eventFlags = meMouseMoved;
        break;
    }
    events_.push_back(e);
}

void TTerminalInput::expire() {
    const bool altO = state_ == State::ss3 && params_.empty();
    const bool lone = state_ == State::esc;
    state_ = State::ground;
    params_.clear();
    if (pasting_) return;
    if (lone)
        key(kbEsc);
    else if (altO)
        key(altCode('O'), kbAltShift);
}

bool TTerminalInput::next(TEvent& event) {
    if (events_.empty()) return false;
    event = events_.front();
    events_.pop_front();
    return true;
}

void TTerminalInput::refused(char32_t ch) {
    TEvent e = TEvent::command(cmCharacterRefused,
                               reinterpret_cast<void*>(static_cast<std::uintptr_t>(ch)));
    e.what = evBroadcast;
    events_.push_back(e);
}

void TTerminalInput::key(ushort keyCode, ushort shiftState) {
    if (keyCode == kbNoKey) return;
    TEvent e;
    e.what = evKeyDown;
    e.keyDown.keyCode = keyCode;
    e.keyDown.controlKeyState = shiftState;
    events_.push_back(e);
}

// Terminal input to PC key codes and mouse events: escape sequences, keys
// curses decoded, typed text, bracketed paste and SGR mouse reports.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/internal/terminal_keys.h"
#include "tv/commands.h"
#include "tv/keys.h"

namespace {

// Feeds text as the terminal sends it, then lets the wait for more run out.
std::vector<TEvent> decode(TTerminalInput& in, std::u32string_view text, long long at = 0) {
    for (char32_t c : text)
        in.putChar(c, at);
    if (in.partial()) in.expire();
    std::vector<TEvent> out;
    TEvent e;
    while (in.next(e))
        out.push_back(e);
    return out;
}

std::vector<ushort> keysOf(std::u32string_view text) {
    TTerminalInput in;
    std::vector<ushort> keys;
    for (const TEvent& e : decode(in, text)) {
        if (e.what == evKeyDown) keys.push_back(e.keyDown.keyCode);
    }
    return keys;
}

// What each event of a decoded text is: a key's character or the refused
// character of a cmCharacterRefused broadcast, in order.
std::u32string outcome(std::u32string_view text) {
    TTerminalInput in;
    std::u32string out;
    for (const TEvent& e : decode(in, text)) {
        if (e.what == evKeyDown) out += static_cast<char32_t>(e.keyDown.charCode());
        if (e.what == evBroadcast && e.message.command == cmCharacterRefused)
            out += U"[" + std::u32string(1, static_cast<char32_t>(e.message.infoLong())) + U"]";
    }
    return out;
}

// A character code page 437 has no byte for gives no key but a broadcast
// naming it, typed or pasted; a letter it holds only in the other case
// comes in that case ("\u00DA" as "\u00FA", byte 0xA3).
TEST(TerminalKeys, CharactersWithoutACp437FormAreRefusedByName) {
    const struct {
        std::u32string text, outcome;
    } cases[] = {
        {U"\u00D8a\u00E9", U"[\u00D8]a\x82"},
        {U"\u0141\u65E5", U"[\u0141][\u65E5]"},
        {U"\x1b[200~\u0152\u00D8x\x1b[201~", U"[\u0152][\u00D8]x"},
        {U"N\u00DA\u00D1EZ", U"N\xA3\xA5"
                             U"EZ"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outcome(c.text), c.outcome);
}

TEST(TerminalKeys, SequencesAndCharactersBecomePcKeyCodes) {
    struct Case {
        std::u32string text;
        std::vector<ushort> keys;
    };
    const Case cases[] = {
        // Typed characters and control keys.
        {U"a", {0x0061}},
        {U"Z", {0x005A}},
        {U" ", {kbSpace}},
        {U"\r", {kbEnter}},
        {U"\n", {kbEnter}},
        {U"\t", {kbTab}},
        {U"\x7f", {kbBack}},
        {U"\b", {kbBack}},
        {U"\x01", {kbCtrlA}},
        {U"\x03", {kbCtrlC}},
        {U"\x1a", {kbCtrlZ}},
        {U"\x19", {kbCtrlY}},
        // Beyond ASCII: the CP437 byte, or nothing.
        {U"\u00e9", {0x0082}},
        {U"\u2591", {0x00B0}},
        {U"\u00d1", {0x00A5}},
        {U"\u4e2d", {}},
        {U"\u263a", {}},
        // Esc as the Alt prefix, and on its own.
        {U"\x1bx", {kbAltX}},
        {U"\x1bX", {kbAltX}},
        {U"\x1bs", {kbAltS}},
        {U"\x1b"
         U"1",
         {kbAlt1}},
        {U"\x1b"
         U"0",
         {kbAlt0}},
        {U"\x1b", {kbEsc}},
        {U"\x1b\x1b", {kbEsc, kbEsc}},
        {U"\x1bO", {0x1800}},
        {U"\x1b\x7f", {0x0E00}},
        // VT and xterm keys that curses may leave undecoded.
        {U"\x1b[A", {kbUp}},
        {U"\x1bOB", {kbDown}},
        {U"\x1b[C", {kbRight}},
        {U"\x1b[D", {kbLeft}},
        {U"\x1b[H", {kbHome}},
        {U"\x1b[F", {kbEnd}},
        {U"\x1b[1~", {kbHome}},
        {U"\x1b[4~", {kbEnd}},
        {U"\x1b[2~", {kbIns}},
        {U"\x1b[3~", {kbDel}},
        {U"\x1b[5~", {kbPgUp}},
        {U"\x1b[6~", {kbPgDn}},
        {U"\x1b[Z", {kbShiftTab}},
        {U"\x1bOP", {kbF1}},
        {U"\x1bOS", {kbF4}},
        {U"\x1b[15~", {kbF5}},
        {U"\x1b[17~", {kbF6}},
        {U"\x1b[18~", {kbF7}},
        {U"\x1b[19~", {kbF8}},
        {U"\x1b[20~", {kbF9}},
        {U"\x1b[21~", {kbF10}},
        {U"\x1b[23~", {kbF11}},
        {U"\x1b[24~", {kbF12}},
        {U"\x1b[[A", {kbF1}},
        {U"\x1b[[E", {kbF5}}, // the Linux console
        {U"\x1b[1;5C", {kbCtrlRight}},
        {U"\x1b[1;5D", {kbCtrlLeft}},
        {U"\x1b[1;5H", {kbCtrlHome}},
        {U"\x1b[5;5~", {kbCtrlPgUp}},
        {U"\x1b[1;2P", {kbShiftF1}},
        {U"\x1b[1;3P", {kbAltF1}},
        {U"\x1b[1;2A", {kbUp}},
        {U"\x1bOp", {0x0030}},
        {U"\x1bOM", {kbEnter}},
        // Several at once, in order.
        {U"ab\x1b[Ac", {0x0061, 0x0062, kbUp, 0x0063}},
        // Replies and unknown sequences are no keys; what follows them is.
        {U"\x1b[?1;2c", {}},
        {U"\x1b[99~x", {0x0078}},
        {U"\x1b[1;2;3;4;5;6;7;8;9;0;1;2;3;4;5;6;7~y", {0x0079}},
        {U"\x1b[A\x1b", {kbUp, kbEsc}},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (char32_t ch : c.text)
            shown += ch < 0x20 ? '^' : ch < 0x7F ? char(ch) : '?';
        EXPECT_EQ(keysOf(c.text), c.keys) << shown;
    }
}

TEST(TerminalKeys, AnOverlongSequenceIsDroppedWhole) {
    std::u32string noise = U"\x1b[";
    noise += std::u32string(100, U'1');
    noise += U"~q";
    EXPECT_EQ(keysOf(noise), std::vector<ushort>{0x0071});
}

TEST(TerminalKeys, ModifiersGiveTheShiftState) {
    TTerminalInput in;
    const auto alt = decode(in, U"\x1bx");
    ASSERT_EQ(alt.size(), 1u);
    EXPECT_EQ(alt[0].keyDown.controlKeyState, kbAltShift);
    const auto shifted = decode(in, U"\x1b[1;2C");
    ASSERT_EQ(shifted.size(), 1u);
    EXPECT_EQ(shifted[0].keyDown.keyCode, kbRight);
    EXPECT_NE(shifted[0].keyDown.controlKeyState & kbShift, 0);
}

TEST(TerminalKeys, KeysThatCursesDecodedMapToPcCodes) {
    struct Case {
        TermKey key;
        uchar mods;
        ushort code;
    };
    const Case cases[] = {
        {TermKey::f1, 0, kbF1},
        {TermKey::f10, 0, kbF10},
        {TermKey::f10, tmShift, 0x5D00},
        {TermKey::f2, tmCtrl, 0x5F00},
        {TermKey::f3, tmAlt, kbAltF3},
        {TermKey::f12, 0, kbF12},
        {TermKey::f12, tmCtrl, 0x8A00},
        {TermKey::f11, tmAlt, 0x8B00},
        {TermKey::up, 0, kbUp},
        {TermKey::pgDn, 0, kbPgDn},
        {TermKey::left, tmCtrl, kbCtrlLeft},
        {TermKey::right, tmCtrl, kbCtrlRight},
        {TermKey::home, tmCtrl, kbCtrlHome},
        {TermKey::end, tmCtrl, kbCtrlEnd},
        {TermKey::pgUp, tmCtrl, kbCtrlPgUp},
        {TermKey::pgDn, tmCtrl, kbCtrlPgDn},
        {TermKey::left, tmShift, kbLeft},
        {TermKey::ins, tmShift, 0x0500},
        {TermKey::del, tmShift, 0x0700},
        {TermKey::backTab, 0, kbShiftTab},
        {TermKey::enter, 0, kbEnter},
        {TermKey::backspace, 0, kbBack},
        {TermKey::none, 0, kbNoKey},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pcKeyCode(c.key, c.mods), c.code)
            << static_cast<int>(c.key) << "/" << int(c.mods);
    }

    // Esc, then keys curses decoded (Esc pressed just before F5): both count.
    TTerminalInput in;
    in.putChar(0x1B, 0);
    in.putKey(TermKey::f5);
    in.putKey(TermKey::left, tmCtrl);
    std::vector<ushort> keys;
    TEvent e;
    while (in.next(e))
        keys.push_back(e.keyDown.keyCode);
    EXPECT_EQ(keys, (std::vector<ushort>{kbEsc, kbF5, kbCtrlLeft}));
}

TEST(TerminalKeys, PasteArrivesAsTypedTextThatCannotPressEnter) {
    EXPECT_EQ(keysOf(U"\x1b[200~ab\r\ncd\te\x1b[201~"),
              (std::vector<ushort>{'a', 'b', kbSpace, 'c', 'd', kbSpace, 'e'}));
    // Keys and controls inside a paste are dropped; typing after it works.
    EXPECT_EQ(keysOf(U"\x1b[200~x\x1b[A\x1b\x03y\x1b[201~\r"),
              (std::vector<ushort>{'x', 'y', kbEnter}));
    TTerminalInput in;
    decode(in, U"\x1b[200~abc");
    EXPECT_TRUE(in.pasting());
    decode(in, U"\x1b[201~");
    EXPECT_FALSE(in.pasting());
}

TEST(TerminalKeys, SgrMouseReportsBecomeMouseEvents) {
    TTerminalInput in;
    const auto events = decode(in, U"\x1b[<0;10;5M\x1b[<32;12;6M\x1b[<0;12;6m\x1b[<35;1;1M"
                                   U"\x1b[<64;3;4M\x1b[<65;3;4M\x1b[<2;1;1M\x1b[<18;7;7M");
    ASSERT_EQ(events.size(), 7u); // the motion without a button is dropped
    EXPECT_EQ(events[0].what, evMouseDown);
    EXPECT_EQ(events[0].mouse.where, (TPoint{9, 4}));
    EXPECT_EQ(events[0].mouse.buttons, mbLeftButton);
    EXPECT_EQ(events[1].what, evMouseMove);
    EXPECT_EQ(events[1].mouse.where, (TPoint{11, 5}));
    EXPECT_EQ(events[1].mouse.buttons, mbLeftButton);
    EXPECT_EQ(events[2].what, evMouseUp);
    EXPECT_EQ(events[2].mouse.buttons, 0);
    EXPECT_EQ(events[3].what, evMouseWheel);
    EXPECT_EQ(events[3].mouse.wheel, mwUp);
    EXPECT_EQ(events[4].mouse.wheel, mwDown);
    EXPECT_EQ(events[5].mouse.buttons, mbRightButton);
    EXPECT_EQ(events[6].mouse.controlKeyState & kbCtrlShift, kbCtrlShift);
}

TEST(TerminalKeys, OldStyleMouseReportsOfTerminalsWithoutSgr) {
    TTerminalInput in;
    // Esc [ M, then button, column and row, each plus 32.
    const auto events = decode(in, U"\x1b[M\x20\x2a\x25\x1b[M\x23\x2a\x25\x1b[M\x60\x21\x21k");
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].what, evMouseDown);
    EXPECT_EQ(events[0].mouse.where, (TPoint{9, 4}));
    EXPECT_EQ(events[1].what, evMouseUp);
    EXPECT_EQ(events[2].what, evMouseWheel);
    EXPECT_EQ(events[3].keyDown.keyCode, 'k'); // typing goes on after them
}

TEST(TerminalKeys, ASecondPressSoonAtTheSameCellIsADoubleClick) {
    struct Press {
        long long at;
        std::u32string report;
        bool doubleClick;
    };
    const Press presses[] = {
        {0, U"\x1b[<0;5;5M\x1b[<0;5;5m", false},    {300, U"\x1b[<0;5;5M\x1b[<0;5;5m", true},
        {500, U"\x1b[<0;5;5M\x1b[<0;5;5m", false},  // a third press starts over
        {1200, U"\x1b[<0;5;5M\x1b[<0;5;5m", false}, // too late
        {1300, U"\x1b[<0;6;5M\x1b[<0;6;5m", false}, // another cell
        {1400, U"\x1b[<2;6;5M\x1b[<2;6;5m", false}, // another button
    };
    TTerminalInput in;
    for (const Press& p : presses) {
        const auto events = decode(in, p.report, p.at);
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ((events[0].mouse.eventFlags & meDoubleClick) != 0, p.doubleClick) << p.at;
    }
}

TEST(TerminalKeys, MouseReportsFromCursesUseTheSameRules) {
    TTerminalInput in;
    in.putMouse({TMouseReport::press, 0, {3, 2}, 0}, 0);
    in.putMouse({TMouseReport::motion, 0, {4, 2}, 0}, 10);
    in.putMouse({TMouseReport::release, 3, {4, 2}, 0}, 20); // "some button" released
    in.putMouse({TMouseReport::motion, 0, {5, 2}, 0}, 30);  // no button held: dropped
    std::vector<ushort> kinds;
    TEvent e;
    while (in.next(e))
        kinds.push_back(e.what);
    EXPECT_EQ(kinds, (std::vector<ushort>{evMouseDown, evMouseMove, evMouseUp}));
}

} // namespace

// The real terminal through ncursesw: with curses_keys, cell_writer and
// terminfo the only files that include curses.
//
// Output: every frame is compared with the one shown before and only changed
// cells are written, straight to the terminal where it allows that
// (cell_writer), else through curses; CP437 bytes become their Unicode glyphs in a UTF-8
// locale and line-drawing characters elsewhere (terminal_cells). Input:
// curses decodes the keys it knows; everything else (mouse reports,
// bracketed paste, Esc as the Alt prefix) goes through TTerminalInput. The
// wait for input is a poll() on the terminal and on a self-pipe that the
// signal handlers write to, so the program sleeps while idle.
//
// Signals: TTerminalSignals (terminal_signals) turns them into flags that
// the main loop acts on, and puts the terminal back on a fatal one.

#define NCURSES_WIDECHAR 1

#include "terminal/ncurses_screen.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <wchar.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <optional>
#include <string>

#include "terminal/internal/cell_writer.h"
#include "terminal/internal/curses_keys.h"
#include "terminal/internal/size_notice.h"
#include "terminal/internal/terminal_cells.h"
#include "terminal/internal/terminal_keys.h"
#include "terminal/internal/terminal_signals.h"
#include "terminal/internal/terminfo.h"
#include "tv/commands.h"

namespace {

// Why the program ends when its terminal goes away or hangs up.
constexpr const char* terminalClosed = "the terminal was closed";

constexpr int minColumns = 80;
constexpr int minRows = 24;
// How long the rest of an escape sequence (or the key after an Esc) may take.
constexpr int sequenceWaitMs = 20;
// Events decoded ahead of the program at most; the rest waits in the terminal.
constexpr std::size_t maxQueued = 1024;
// How long a terminal asked for another number of rows may take to answer.
constexpr int resizeAnswerMs = 300;

// Mouse drags with button-event tracking in SGR form, Alt sent as an Esc
// prefix, bracketed paste.
constexpr char modesOn[] = "\033[?1000h\033[?1002h\033[?1006h\033[?1036h\033[?2004h";
constexpr char modesOff[] = "\033[?2004l\033[?1036l\033[?1006l\033[?1002l\033[?1003l\033[?1000l";

long long nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// One terminal screen at a time: it owns the terminal and its signals.
std::atomic<bool> screenActive{false};

} // namespace

// ------------------------------------------------------------------- Impl

struct TNcursesScreen::Impl {
    SCREEN* screen = nullptr;
    int inFd = STDIN_FILENO;
    int outFd = STDOUT_FILENO;
    int wakeRead = -1, wakeWrite = -1;
    bool utf8 = false;
    int colors = 0;
    ColorMode mode = ColorMode::monochrome;
    // How the classic colours are sent; curses, which has no 24-bit colour,
    // draws a direct model with the 256 colours (or the terminal's own).
    TColorModel model = TColorModel::terminal;
    TColorModel cursesModel = TColorModel::terminal;
    std::map<std::pair<int, int>, short> pairs; // by foreground and background
    short nextPair = 1;
    std::map<int, TCursesKey> extended;
    TTerminalSignals signals;

    std::vector<TScreenCell> frame; // the program's last frame
    TPoint frameSize;
    bool frameShown = false; // the terminal shows `frame` exactly
    bool noticeShown = false;
    bool painted = false; // a frame was painted since the start
    TPoint cursor;
    bool cursorVisible = false, cursorBlock = false;
    bool cursorPending = false; // placed by the program, not yet sent
    bool resized = false;
    bool suspended = false;
    int emptyReads = 0;
    // What gives the terminal back to the program after a stop that only the
    // signal handler saw: the alternate screen and the keypad mode.
    std::string reenter;
    // What a terminal without an alternate screen is given after curses let
    // it go, so that the shell does not write over the program's last frame.
    std::string clearOnLeave;

    TTerminalInput input;

    // Changes go straight to a terminal that allows it.
    TCellWriter writer;
    // all: every cell, not only the changed ones.
    bool writeChanges(const std::vector<TScreenCell>& next, bool all = false);
    void sendCursor();
    void cursesRefresh();

    ~Impl();
    void start();
    bool fits() const { return COLS >= frameSize.x && LINES >= frameSize.y; }
    static bool tooSmall() { return COLS < minColumns || LINES < minRows; }
    void handlePending(bool mayEnd);
    void followSize();
    void leaveCurses();
    void takeBack(bool cursesEnded);
    void paint(bool all);
    void drawCell(int x, int y, TScreenCell cell);
    short pairFor(const TCellStyle& s);
    void showNotice();
    void placeCursor();
    int readInput();
    void dropTypedInput();
    bool nextEvent(TEvent& event, int timeoutMs);
    void cursesKey(wint_t code);
};

TNcursesScreen::Impl::~Impl() {
    if (screen != nullptr) {
        writeAll(outFd, modesOff);
        if (!suspended) leaveCurses();
        delscreen(screen);
    }
    signals.remove(); // before the pipe that the handlers write to closes
    if (wakeRead >= 0) ::close(wakeRead);
    if (wakeWrite >= 0) ::close(wakeWrite);
}

void TNcursesScreen::Impl::start() {
    if (!::isatty(inFd) || !::isatty(outFd)) {
        throw std::runtime_error("standard input and output must be a terminal");
    }
    // Only the character type follows the user's locale: numbers and dates
    // elsewhere keep their fixed formats.
    std::setlocale(LC_CTYPE, "");
    utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

    const char* term = std::getenv("TERM");
    const std::string termName = term != nullptr ? term : "";
    if (termName.empty()) throw std::runtime_error("TERM is not set");
    const std::string refused = "cannot use terminal type '" + termName + "'";

    signals.keepLineSettings(inFd, outFd);
    screen = newterm(nullptr, stdout, stdin);
    if (screen == nullptr) throw std::runtime_error(refused);
    set_term(screen);
    if (capability("cup").empty()) throw std::runtime_error(refused); // no cursor addressing

    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    // curses cuts an update short when input is waiting, and draws the rest
    // only at its next update: a box drawn while a key or a terminal's reply
    // came in stayed half drawn until the user typed something more.
    typeahead(-1);
    leaveok(stdscr, FALSE);
    if (std::getenv("ESCDELAY") == nullptr) set_escdelay(25);

    const char* noColor = std::getenv("NO_COLOR");
    if (has_colors() && (noColor == nullptr || *noColor == '\0')) {
        start_color();
        // Between updates (and where nothing is drawn) the terminal's own
        // colours stand: curses ends every update by going back to them,
        // which is then one short reset instead of a reset and two colours.
        use_default_colors();
        colors = COLORS;
    }
    mode = colors >= 8 ? ColorMode::color : ColorMode::monochrome;
    if (colors < 8) colors = 0;
    model = colorModelFor(colors, std::getenv("COLORTERM"), std::getenv("BALLORUM_COLORS"));
    cursesModel = model != TColorModel::direct ? model
                  : colors >= 256              ? TColorModel::cube256
                                               : TColorModel::terminal;

    // Mouse reports are read here, not by curses, which merges and drops
    // some of them: curses leaves them undecoded, the modes are switched on
    // below.
    keyok(KEY_MOUSE, FALSE);
    extended = cursesExtendedKeys();

    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("cannot set up the terminal (") +
                                 std::strerror(errno) + ")");
    }
    wakeRead = fds[0];
    wakeWrite = fds[1];

    const std::string rmcup = capability("rmcup");
    if (rmcup.empty()) clearOnLeave = capability("clear");
    reenter = capability("smcup") + capability("smkx");
    const std::string restore = std::string(modesOff) + capability("sgr0") + capability("cnorm") +
                                capability("rmkx") + rmcup + clearOnLeave;
    signals.install(wakeWrite, restore);

    writer.start(outFd, utf8, colors, model);

    curs_set(0);
    erase();
    refresh();
    writeAll(outFd, modesOn);
}

void TNcursesScreen::Impl::cursesRefresh() {
    if (writer.stale()) clearok(curscr, TRUE);
    refresh();
    writer.forget();
}

bool TNcursesScreen::Impl::writeChanges(const std::vector<TScreenCell>& next, bool all) {
    const std::optional<std::string> out = writer.changes(frame, next, frameSize.x, cursor, all);
    if (!out) return false;
    frame = next;
    if (cursorPending) {
        cursorPending = false;
        curs_set(cursorVisible ? (cursorBlock ? 2 : 1) : 0);
    }
    writer.send(*out);
    return true;
}

void TNcursesScreen::Impl::sendCursor() {
    cursorPending = false;
    if (noticeShown) return;
    curs_set(cursorVisible ? (cursorBlock ? 2 : 1) : 0);
    writer.moveCursor(cursor);
}

void TNcursesScreen::Impl::handlePending(bool mayEnd) {
    if (signals.takeContinued()) takeBack(false);
    if (signals.takeResized()) followSize();
    if (mayEnd && signals.endSignal() != 0) {
        const int sig = signals.endSignal();
        throw TTerminalLost(sig == SIGHUP   ? terminalClosed
                            : sig == SIGINT ? "interrupted"
                                            : "terminated");
    }
}

void TNcursesScreen::Impl::followSize() {
    winsize ws{};
    if (::ioctl(outFd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
        (ws.ws_row != LINES || ws.ws_col != COLS)) {
        resizeterm(ws.ws_row, ws.ws_col);
        resized = true;
        // resizeterm leaves curses' own screen touched, and curses would
        // paint it (blank where frames went out directly) at its next key
        // read, over the frame written after it: it paints it now.
        if (model == TColorModel::direct) {
            erase();
            cursesRefresh();
        }
    }
    // The last frame is shown again at once when it still has the size the
    // program works in (a terminal back from too small); for a new size the
    // program sends a new one.
    frameShown = false;
    if (tooSmall())
        showNotice();
    else if (frameSize.x == COLS && frameSize.y == LINES)
        paint(true);
}

void TNcursesScreen::Impl::leaveCurses() {
    endwin();
    writeAll(outFd, clearOnLeave);
}

void TNcursesScreen::Impl::takeBack(bool cursesEnded) {
    // After endwin the next refresh puts curses back in charge: line
    // settings, alternate screen, keypad, and everything repainted. After a
    // stop only the signal handler saw, curses still believes it has the
    // terminal; a second endwin would leave the normal screen once more, and
    // terminals answer that by putting the cursor back where it stood when
    // the program started, so the shell would later write over its own
    // lines. There the modes are set again by hand.
    if (!cursesEnded) {
        reset_prog_mode();
        writeAll(outFd, reenter);
        clearok(curscr, TRUE);
    }
    // What curses last painted is older than the screen the program had.
    if (writer.stale()) erase();
    cursesRefresh();
    writeAll(outFd, modesOn);
    curs_set(cursorVisible ? 0 : 1); // make curses send the state, not skip it
    placeCursor();
    // Curses sends the cursor's move now, not at its next key read, where it
    // would move the cursor under a frame written directly.
    cursesRefresh();
    followSize();
}

void TNcursesScreen::Impl::paint(bool all) {
    if (frame.empty() || frame.size() != static_cast<std::size_t>(frameSize.x * frameSize.y)) {
        return;
    }
    if (!fits()) {
        showNotice();
        return;
    }
    if (noticeShown) dropTypedInput();
    // Curses has no 24-bit colour: a whole frame in it is written directly.
    // So is the program's first frame, in one write, on the screen curses
    // cleared at the start; later ones (a new size, back from a shell) are
    // curses' to paint, as it knows the screen then.
    if (all && writer.usable() && (model == TColorModel::direct || !painted)) {
        painted = true;
        noticeShown = false;
        writer.forget();
        const std::vector<TScreenCell> whole = frame;
        if (writeChanges(whole, true)) {
            frameShown = true;
            return;
        }
    }
    if (noticeShown || all) {
        erase();
        noticeShown = false;
    }
    for (int y = 0; y < frameSize.y; ++y) {
        for (int x = 0; x < frameSize.x; ++x) {
            drawCell(x, y, frame[static_cast<std::size_t>(y * frameSize.x + x)]);
        }
    }
    frameShown = true;
    painted = true;
    placeCursor();
    cursesRefresh();
}

void TNcursesScreen::Impl::drawCell(int x, int y, TScreenCell cell) {
    const TCellStyle style = cellStyle(cell.attr, colors, cursesModel);
    attr_t attrs = A_NORMAL;
    if (style.bold) attrs |= A_BOLD;
    if (style.reverse) attrs |= A_REVERSE;
    const short pair = pairFor(style);
    TGlyph glyph = cellGlyph(cell, utf8);
    // A glyph the locale does not hold as one column falls back to the
    // plain form, so that the layout never shifts.
    if (glyph.kind == TGlyph::unicode && ::wcwidth(static_cast<wchar_t>(glyph.ch)) != 1) {
        glyph = cellGlyph(cell.ch, false);
    }
    if (glyph.kind == TGlyph::unicode) {
        const wchar_t text[2] = {static_cast<wchar_t>(glyph.ch), L'\0'};
        cchar_t c;
        setcchar(&c, text, attrs, pair, nullptr);
        mvadd_wch(y, x, &c);
        return;
    }
    attr_set(attrs, pair, nullptr);
    const chtype ch = glyph.kind == TGlyph::lineDrawing ? NCURSES_ACS(static_cast<char>(glyph.ch))
                                                        : static_cast<chtype>(glyph.ch);
    mvaddch(y, x, ch);
    attr_set(A_NORMAL, 0, nullptr);
}

short TNcursesScreen::Impl::pairFor(const TCellStyle& s) {
    if (colors == 0 || s.fg < 0 || s.bg < 0) return 0;
    short& pair = pairs[{s.fg, s.bg}];
    if (pair == 0) {
        if (nextPair >= COLOR_PAIRS) return 0; // out of pairs: terminal default colours
        init_pair(nextPair, static_cast<short>(s.fg), static_cast<short>(s.bg));
        pair = nextPair++;
    }
    return pair;
}

void TNcursesScreen::Impl::showNotice() {
    if (noticeShown) return;
    erase();
    const std::vector<std::string> lines = sizeNoticeLines(COLS, minColumns, minRows);
    const int count = static_cast<int>(lines.size());
    const int top = std::max(0, (LINES - count) / 2);
    for (int i = 0; i < count && top + i < LINES; ++i) {
        const int length = static_cast<int>(lines[static_cast<std::size_t>(i)].size());
        mvaddnstr(top + i, std::max(0, (COLS - length) / 2),
                  lines[static_cast<std::size_t>(i)].c_str(), COLS);
    }
    curs_set(0);
    cursesRefresh();
    noticeShown = true;
    frameShown = false;
}

void TNcursesScreen::Impl::placeCursor() {
    cursorPending = false;
    if (noticeShown) return;
    curs_set(cursorVisible ? (cursorBlock ? 2 : 1) : 0);
    if (cursor.x >= 0 && cursor.y >= 0 && cursor.x < COLS && cursor.y < LINES) {
        move(cursor.y, cursor.x);
    }
}

void TNcursesScreen::Impl::dropTypedInput() {
    // Typed or clicked while the notice showed, also what is still on its
    // way (an Esc that waits for the rest of its sequence): meant for a
    // screen the user could not see.
    readInput();
    input.expire();
    TEvent dropped;
    while (input.next(dropped)) {
    }
}

int TNcursesScreen::Impl::readInput() {
    int units = 0;
    while (input.queued() < maxQueued) {
        wint_t code = 0;
        const int r = get_wch(&code);
        if (r == ERR) break;
        ++units;
        const long long now = nowMs();
        if (r == KEY_CODE_YES)
            cursesKey(code);
        else
            input.putChar(static_cast<char32_t>(code), now);
    }
    return units;
}

void TNcursesScreen::Impl::cursesKey(wint_t code) {
    const int c = static_cast<int>(code);
    if (c == KEY_RESIZE || c == KEY_MOUSE) return; // followed through SIGWINCH; read here
    std::optional<TCursesKey> key = cursesStandardKey(c);
    if (!key) {
        const auto it = extended.find(c);
        if (it != extended.end()) key = it->second;
    }
    if (key) input.putKey(key->key, key->modifiers);
}

// ---------------------------------------------------------- TNcursesScreen

TNcursesScreen::TNcursesScreen() : impl_(std::make_unique<Impl>()) {
    if (screenActive.exchange(true)) {
        throw std::runtime_error("the terminal is already in use");
    }
    try {
        impl_->start();
    } catch (...) {
        impl_.reset();
        screenActive = false;
        throw;
    }
}

TNcursesScreen::~TNcursesScreen() {
    impl_.reset();
    screenActive = false;
}

TPoint TNcursesScreen::size() const {
    return {std::max(COLS, minColumns), std::max(LINES, minRows)};
}

ColorMode TNcursesScreen::colorMode() const {
    return impl_->mode;
}

void TNcursesScreen::show(const std::vector<TScreenCell>& frame) {
    Impl& s = *impl_;
    const TPoint want = size();
    if (s.suspended) {
        s.frame = frame;
        s.frameSize = want;
        s.frameShown = false;
        return;
    }
    // A frame made for another size (the terminal changed meanwhile) waits
    // for the program's next one.
    if (frame.size() != static_cast<std::size_t>(want.x * want.y)) return;
    const bool all = !s.frameShown || s.frameSize != want || s.frame.size() != frame.size();
    if (all) {
        s.frame = frame;
        s.frameSize = want;
        s.paint(true);
        return;
    }
    if (!s.fits()) {
        s.frame = frame;
        s.showNotice();
        return;
    }
    if (s.writer.usable() && s.writeChanges(frame)) return;
    if (s.writer.stale()) {
        s.frame = frame;
        s.paint(true);
        return;
    }
    for (std::size_t i = 0; i < frame.size(); ++i) {
        if (frame[i] == s.frame[i]) continue;
        const int x = static_cast<int>(i % static_cast<std::size_t>(want.x));
        const int y = static_cast<int>(i / static_cast<std::size_t>(want.x));
        s.drawCell(x, y, frame[i]);
        s.frame[i] = frame[i];
    }
    s.placeCursor();
    s.cursesRefresh();
}

void TNcursesScreen::setCursor(TPoint where, bool visible, bool block) {
    Impl& s = *impl_;
    if (s.cursor == where && s.cursorVisible == visible && s.cursorBlock == block) return;
    s.cursor = where;
    s.cursorVisible = visible;
    s.cursorBlock = block;
    // Sent with the next frame, or before the next wait when no frame comes:
    // one refresh an event.
    s.cursorPending = true;
}

bool TNcursesScreen::getEvent(TEvent& event, int timeoutMs) {
    // While the notice stands in for the program, what the user types or
    // clicks is meant for a screen they cannot see: it reaches no view.
    const long long deadline = nowMs() + std::max(timeoutMs, 0);
    for (;;) {
        const int left = static_cast<int>(std::max<long long>(deadline - nowMs(), 0));
        if (!impl_->nextEvent(event, left)) return false;
        const bool input = (event.what & (evKeyboard | evMouse)) != 0;
        if (!input || !(impl_->noticeShown || Impl::tooSmall())) return true;
    }
}

bool TNcursesScreen::Impl::nextEvent(TEvent& event, int timeoutMs) {
    Impl& s = *this;
    if (s.cursorPending && !s.suspended) {
        if (s.writer.usable() && s.frameShown) {
            s.sendCursor();
        } else {
            s.placeCursor();
            s.cursesRefresh();
        }
    }
    s.handlePending(true);
    if (s.input.next(event)) return true;
    const long long deadline = nowMs() + std::max(timeoutMs, 0);
    long long partialSince = -1; // when the pending sequence began; -1 for none
    bool readable = false;
    for (;;) {
        const int units = s.readInput();
        if (readable && units == 0 && !s.input.partial()) {
            // Readable but nothing came: pause briefly rather than spin, and
            // give up on a terminal that keeps doing this (end of input).
            if (++s.emptyReads > 200) {
                throw TTerminalLost(terminalClosed);
            }
            ::poll(nullptr, 0, 10);
        } else if (units > 0) {
            s.emptyReads = 0;
        }
        readable = false;
        if (s.input.next(event)) return true;
        const long long now = nowMs();
        int wait = static_cast<int>(std::max<long long>(deadline - now, 0));
        if (s.input.partial()) {
            // An Esc or the start of a sequence: give the rest a moment.
            if (partialSince < 0 || units > 0) partialSince = now;
            const long long left = partialSince + sequenceWaitMs - now;
            if (left <= 0) {
                s.input.expire();
                partialSince = -1;
                if (s.input.next(event)) return true;
                continue;
            }
            wait = static_cast<int>(left);
        } else if (now >= deadline) {
            return false;
        }

        pollfd fds[2] = {{s.inFd, POLLIN, 0}, {s.wakeRead, POLLIN, 0}};
        const int n = ::poll(fds, 2, wait);
        if (n < 0 && errno != EINTR) {
            throw TTerminalLost("cannot read the terminal");
        }
        if (n < 0 || (fds[1].revents & POLLIN)) {
            char drain[64];
            while (::read(s.wakeRead, drain, sizeof drain) > 0) {
            }
            s.handlePending(true);
            if (s.resized) return false; // the program looks at the new size first
            continue;
        }
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
            throw TTerminalLost(terminalClosed);
        }
        readable = (fds[0].revents & POLLIN) != 0;
    }
}

bool TNcursesScreen::inputPending() {
    Impl& s = *impl_;
    if (s.input.queued() > 0) return true;
    pollfd in{s.inFd, POLLIN, 0};
    return ::poll(&in, 1, 0) > 0 && (in.revents & POLLIN) != 0;
}

bool TNcursesScreen::resized() {
    const bool was = impl_->resized;
    impl_->resized = false;
    return was;
}

void TNcursesScreen::requestRows(int rows) {
    // xterm's window-size request; the size that really results comes as SIGWINCH.
    char request[32];
    const int n = std::snprintf(request, sizeof request, "\033[8;%d;%dt", rows, COLS);
    if (n <= 0) return;
    Impl& s = *impl_;
    const int linesBefore = LINES;
    writeAll(s.outFd, std::string(request, static_cast<std::size_t>(n)));
    // A terminal that follows answers within moments; the program takes
    // the size it then has, and one that keeps its size is not waited for long.
    const long long deadline = nowMs() + resizeAnswerMs;
    while (LINES == linesBefore && LINES != rows) {
        const long long left = deadline - nowMs();
        if (left <= 0) break;
        pollfd wake{s.wakeRead, POLLIN, 0};
        if (::poll(&wake, 1, static_cast<int>(left)) <= 0) continue;
        char drain[64];
        while (::read(s.wakeRead, drain, sizeof drain) > 0) {
        }
        s.handlePending(false);
    }
}

void TNcursesScreen::beep() {
    ::beep();
}

void TNcursesScreen::suspend() {
    Impl& s = *impl_;
    if (s.suspended) return;
    writeAll(s.outFd, modesOff);
    s.leaveCurses();
    s.suspended = true;
    s.signals.setSuspended(true);
}

void TNcursesScreen::resume() {
    Impl& s = *impl_;
    if (!s.suspended) return;
    s.signals.setSuspended(false);
    s.suspended = false;
    s.takeBack(true);
    s.handlePending(false);
}

// The bytes one screen update costs on a real terminal: the program's
// framework runs on a pseudo-terminal (80x24, xterm-256color, UTF-8) with
// the real menu bar, status line and clock and a list of players in a
// dialog; this process types, and counts what the program writes for one
// list move, one menu opening and one clock tick. Beside each count, what
// the update really needed: the changed cells' own text (UTF-8), a cursor
// placement for each run of changed cells and for the cursor's own move,
// and a colour change wherever the attribute changes along the way. The
// goal is a count within 10 % of that.
//
//   build/ci/bench/bench_screen_bytes

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "shell/date_time_view.h"
#include "shell/hint_status_line.h"
#include "shell/menu_bar.h"
#include "terminal/internal/terminal_cells.h"
#include "terminal/ncurses_screen.h"
#include "tv/collections.h"
#include "tv/dialog.h"
#include "tv/list_viewer.h"
#include "tv/program.h"
#include "tv/scroll_bar.h"

namespace {

constexpr int columns = 80;
constexpr int rows = 24;
// A foreground and a background colour: "\e[3Xm\e[4Xm".
constexpr int colourChangeBytes = 10;

int digits(int n) {
    return n >= 100 ? 3 : n >= 10 ? 2 : 1;
}
// "\e[row;colH"
int cursorBytes(int x, int y) {
    return 4 + digits(y + 1) + digits(x + 1);
}
int utf8Length(char32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// What an update needed, in bytes.
struct Needed {
    long text = 0, cursor = 0, colour = 0;
    long total() const { return text + cursor + colour; }
    Needed& operator+=(const Needed& o) {
        text += o.text;
        cursor += o.cursor;
        colour += o.colour;
        return *this;
    }
};

// The terminal screen with a count of what each frame changed, written as
// one line to statsFd.
class CountingScreen : public TScreen {
  public:
    CountingScreen(TScreen& real, int statsFd) : real_(real), statsFd_(statsFd) {}

    TPoint size() const override { return real_.size(); }
    ColorMode colorMode() const override { return real_.colorMode(); }
    void show(const std::vector<TScreenCell>& frame) override {
        Needed n;
        const TPoint s = size();
        const bool all = last_.size() != frame.size();
        int lastAttr = -1;
        bool inRun = false;
        for (std::size_t i = 0; i < frame.size(); ++i) {
            const int x = static_cast<int>(i % static_cast<std::size_t>(s.x));
            const int y = static_cast<int>(i / static_cast<std::size_t>(s.x));
            if (x == 0) inRun = false;
            if (!all && frame[i] == last_[i]) {
                inRun = false;
                continue;
            }
            if (!inRun) n.cursor += cursorBytes(x, y);
            inRun = true;
            n.text += utf8Length(cellGlyph(frame[i].ch, true).ch);
            if (frame[i].attr != lastAttr) n.colour += colourChangeBytes;
            lastAttr = frame[i].attr;
        }
        if (n.text > 0) n.cursor += cursorBytes(cursor_.x, cursor_.y); // back to the cursor
        last_ = frame;
        report(n);
        real_.show(frame);
    }
    void setCursor(TPoint where, bool visible, bool block) override {
        if (where != cursor_) {
            Needed n;
            n.cursor = cursorBytes(where.x, where.y);
            report(n);
        }
        cursor_ = where;
        real_.setCursor(where, visible, block);
    }
    bool getEvent(TEvent& event, int timeoutMs) override {
        return real_.getEvent(event, timeoutMs);
    }
    bool resized() override { return real_.resized(); }
    void requestRows(int r) override { real_.requestRows(r); }

  private:
    void report(const Needed& n) {
        char line[96];
        const int len =
            std::snprintf(line, sizeof line, "%ld %ld %ld\n", n.text, n.cursor, n.colour);
        if (len > 0 && ::write(statsFd_, line, static_cast<std::size_t>(len)) < 0) std::abort();
    }
    TScreen& real_;
    int statsFd_;
    std::vector<TScreenCell> last_;
    TPoint cursor_{-1, -1};
};

class BenchApp : public TApplication {
  public:
    BenchApp(TScreen& screen, TStringCollection& players)
        : TApplication(screen, TProgInit{createStatusLine, createMenuBar, TProgram::initDeskTop}) {
        clock_ = new TDateTimeView(TRect(60, 0, 80, 1), platform::Clock::system());
        deskTop->insert(clock_);
        auto* dialog = new TDialog(TRect(16, 1, 51, 21), "Player Data");
        TScrollBar* bar = dialog->standardScrollBar(sbVertical | sbHandleKeyboard);
        auto* list = new TListBox(TRect(1, 2, 34, 16), 1, bar);
        dialog->insert(list);
        list->newList(&players);
        list->select();
        deskTop->insert(dialog);
    }
    void idle() override {
        clock_->update();
        TApplication::idle();
    }

  private:
    TDateTimeView* clock_;
};

[[noreturn]] void runProgram(int statsFd) {
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    TStringCollection players(64, 16);
    for (int i = 0; i < 40; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "Player %02d%-17s X X  %d", i, "", i);
        players.insert(line);
    }
    {
        TNcursesScreen terminal;
        CountingScreen screen(terminal, statsFd);
        BenchApp app(screen, players);
        app.run();
    }
    std::_Exit(0);
}

// Reads what the program writes until it has been quiet for quietMs (the
// first byte may take up to firstMs); answers the number of bytes.
long burst(int master, int firstMs, int quietMs) {
    long bytes = 0;
    int wait = firstMs;
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, wait) <= 0) return bytes;
        char buf[4096];
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) return bytes;
        bytes += n;
        wait = quietMs;
    }
}

// What the program reported since the last call.
Needed drainStats(int statsFd) {
    static std::string pending;
    Needed sum;
    char buf[4096];
    for (ssize_t n; (n = ::read(statsFd, buf, sizeof buf)) > 0;)
        pending.append(buf, static_cast<std::size_t>(n));
    std::size_t start = 0;
    for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
        Needed one;
        if (std::sscanf(pending.c_str() + start, "%ld %ld %ld", &one.text, &one.cursor,
                        &one.colour) == 3)
            sum += one;
    }
    pending.erase(0, start);
    return sum;
}

void send(int master, const std::string& keys) {
    if (::write(master, keys.data(), keys.size()) < 0) std::abort();
}

struct Sample {
    long bytes;
    Needed needed;
};

void report(const char* what, std::vector<Sample> samples) {
    std::sort(samples.begin(), samples.end(),
              [](const Sample& a, const Sample& b) { return a.bytes < b.bytes; });
    const Sample& m = samples[samples.size() / 2];
    std::printf("%-14s %6ld %6ld %7ld %7ld %7ld %8.2f\n", what, m.bytes, m.needed.text,
                m.needed.cursor, m.needed.colour, m.needed.total(),
                m.needed.total() > 0
                    ? static_cast<double>(m.bytes) / static_cast<double>(m.needed.total())
                    : 0.0);
}

} // namespace

int main() {
    int stats[2];
    if (::pipe(stats) != 0) return 1;
    winsize size{};
    size.ws_col = columns;
    size.ws_row = rows;
    int master = -1;
    const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) return 1;
    if (child == 0) {
        ::close(stats[0]);
        runProgram(stats[1]);
    }
    ::close(stats[1]);
    ::fcntl(stats[0], F_SETFL, O_NONBLOCK);

    const long start = burst(master, 5000, 300);
    drainStats(stats[0]);
    std::printf("first screen: %ld bytes\n\n", start);
    std::printf("%-14s %6s %6s %7s %7s %7s %8s\n", "update", "bytes", "text", "cursor", "colour",
                "needed", "ratio");

    constexpr int runs = 5;
    const auto afterTick = [&] {
        burst(master, 1500, 50);
        drainStats(stats[0]);
    };
    std::vector<Sample> ticks, moves, menus;
    for (int i = 0; i < runs; ++i) {
        const long b = burst(master, 1500, 50);
        ticks.push_back({b, drainStats(stats[0])});
    }
    for (int i = 0; i < runs; ++i) {
        afterTick();
        send(master, "\033OB"); // Down
        const long b = burst(master, 500, 100);
        moves.push_back({b, drainStats(stats[0])});
    }
    for (int i = 0; i < runs; ++i) {
        afterTick();
        send(master, "\033s"); // Alt-S: the System menu
        const long b = burst(master, 500, 100);
        menus.push_back({b, drainStats(stats[0])});
        send(master, "\033");
        burst(master, 500, 100);
        drainStats(stats[0]);
    }
    report("list move", moves);
    report("menu opening", menus);
    report("clock tick", ticks);

    send(master, "\033x"); // Alt-X
    burst(master, 1000, 100);
    int status = 0;
    ::kill(child, SIGTERM);
    ::waitpid(child, &status, 0);
    return 0;
}

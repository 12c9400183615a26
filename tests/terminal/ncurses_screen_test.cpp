// The real terminal backend in a real terminal: this test binary runs itself
// inside a private tmux server as a small program with the menu bar and the
// status line, tmux types keys and mouse reports into it, and the program
// reports over a FIFO what reached it. Skipped where tmux is missing.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "terminal/ncurses_screen.h"
#include "tests/tv/menu_fixtures.h"

namespace {

constexpr const char* fifoVariable = "BALLORUM_TV_SMOKE_FIFO";

// The program run inside tmux: says "ready" once it waits for input, then a
// line for each command and each key that reaches it unused.
class SmokeApp : public TApplication {
  public:
    SmokeApp(TScreen& screen, TProgInit init, int fd)
        : TApplication(screen, std::move(init)), fd_(fd) {}
    void idle() override {
        TApplication::idle();
        if (!ready_) say("ready");
        ready_ = true;
    }
    void handleEvent(TEvent& event) override {
        TApplication::handleEvent(event);
        char line[32];
        if (event.what == evCommand) {
            std::snprintf(line, sizeof line, "command %u", event.message.command);
            say(line);
        } else if (event.what == evKeyDown) {
            std::snprintf(line, sizeof line, "key %04x", event.keyDown.keyCode);
            say(line);
        }
    }
    void say(const std::string& text) {
        const std::string line = text + "\n";
        (void)!::write(fd_, line.data(), line.size());
    }

  private:
    int fd_;
    bool ready_ = false;
};

TEST(NcursesSmoke, DISABLED_Child) {
    const char* fifo = std::getenv(fifoVariable);
    if (fifo == nullptr) GTEST_SKIP() << "runs only inside the terminal test";
    const int fd = ::open(fifo, O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    {
        TNcursesScreen screen;
        TProgInit init;
        init.createDeskTop = TProgram::initDeskTop;
        init.createStatusLine = makeStatusLine;
        init.createMenuBar = makeMenuBar;
        SmokeApp app(screen, std::move(init), fd);
        app.run();
    }
    (void)!::write(fd, "done\n", 5);
    ::close(fd);
}

// A private tmux server, gone with the test.
class Tmux {
  public:
    explicit Tmux(std::string socket) : socket_(std::move(socket)) {}
    ~Tmux() { run("kill-server"); }
    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;
    int run(const std::string& args) const {
        const std::string command = "tmux -L " + socket_ + " " + args + " >/dev/null 2>&1";
        return std::system(command.c_str());
    }

  private:
    std::string socket_;
};

// Lines from the FIFO, each awaited for a bounded time.
class Lines {
  public:
    explicit Lines(int fd) : fd_(fd) {}
    std::string next() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        for (;;) {
            const auto end = buffer_.find('\n');
            if (end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return "(nothing came)";
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char chunk[256];
            const ssize_t n = ::read(fd_, chunk, sizeof chunk);
            if (n > 0) buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

  private:
    int fd_;
    std::string buffer_;
};

TEST(NcursesSmoke, KeysAndMouseReachTheProgramThroughARealTerminal) {
    if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
    std::string dir = (std::filesystem::temp_directory_path() / "ballorum-tv-XXXXXX").string();
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    const std::string fifo = dir + "/events";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opened for writing too, so that the read end never sees an end of file.
    const int fd = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    Lines lines(fd);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    {
        Tmux tmux("ballorum-tv-" + std::to_string(::getpid()));
        const std::string child =
            "env " + std::string(fifoVariable) + "=" + fifo +
            " TERM=tmux-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 " + self +
            " --gtest_also_run_disabled_tests --gtest_filter=NcursesSmoke.DISABLED_Child";
        ASSERT_EQ(tmux.run("new-session -d -x 80 -y 25 '" + child + "'"), 0);
        ASSERT_EQ(lines.next(), "ready");

        struct Step {
            std::string keys; // tmux send-keys arguments
            std::string heard;
        };
        const Step steps[] = {
            {"F2", "command 203"},
            {"M-i Down Enter", "command 204"}, // Issues / Referee
            {"-l 'x'", "key 0078"},            // typed text
            {"-l '\xC3\xA9'", "key 0082"},     // UTF-8 to CP437
            {"-l '\x1b[<0;17;1M\x1b[<0;17;1m\x1b[<0;20;4M\x1b[<0;20;4m'", "command 204"}, // clicks
            {"M-s Escape Escape F5", "command 204"}, // Esc closes, no stray keys
            {"M-x", "done"},
        };
        for (const Step& step : steps) {
            ASSERT_EQ(tmux.run("send-keys -t 0 " + step.keys), 0) << step.keys;
            EXPECT_EQ(lines.next(), step.heard) << step.keys;
        }
    }
    ::close(fd);
    std::filesystem::remove_all(dir);
}

} // namespace

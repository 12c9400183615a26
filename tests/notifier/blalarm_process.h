#pragma once
// The real blalarm binary, run in a session of its own (no controlling
// terminal, so a bell could only ever show up in its output, unless it is
// given a pseudo-terminal as its own), with "TALVOX" set and standard input
// from /dev/null or from a pipe the test writes to.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace note_test {

struct Finished {
    int status = -1; // exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

// How long one blalarm may take before the test gives up on it: a broken
// wait then fails its test instead of hanging the suite.
inline constexpr std::chrono::seconds blalarmTimeLimit{20};

// A pseudo-terminal that a blalarm takes as its controlling terminal: what
// it writes there (the bell) is read back on the other side.
class PseudoTerminal {
  public:
    PseudoTerminal() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            throw std::runtime_error("no pseudo-terminal");
        name_ = ::ptsname(master_);
        // Held open here too, so that the terminal outlives the process.
        own_ = ::open(name_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (own_ < 0) throw std::runtime_error("pseudo-terminal not opened");
    }
    ~PseudoTerminal() {
        ::close(own_);
        ::close(master_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Called in the child, a session leader: the terminal becomes its own.
    void takeAsControllingTerminal() const { (void)::open(name_.c_str(), O_RDWR); }
    // Everything written to the terminal so far. A mark written after it is
    // read back up to, since the terminal keeps the order of what it carries;
    // empty when the mark does not come back within the time limit.
    std::string written() const {
        const char mark = '#';
        if (::write(own_, &mark, 1) != 1) return {};
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + blalarmTimeLimit;
        while (text.find(mark) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd ready{master_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0)
                return {};
            char buffer[256];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) return {};
            text.append(buffer, static_cast<std::size_t>(n));
        }
        return text.substr(0, text.find(mark));
    }

  private:
    int master_ = -1, own_ = -1;
    std::string name_;
};

class BlalarmProcess {
  public:
    // talvox unset leaves "TALVOX" out of the environment; a terminal given
    // is the process's controlling terminal.
    BlalarmProcess(const std::vector<std::string>& args, const std::optional<std::string>& talvox,
                   bool keyboardPipe = false,
                   std::chrono::milliseconds timeLimit = blalarmTimeLimit,
                   const PseudoTerminal* terminal = nullptr)
        : deadline_(std::chrono::steady_clock::now() + timeLimit) {
        int in[2] = {-1, -1}, out[2], err[2];
        if ((keyboardPipe && ::pipe(in) != 0) || ::pipe(out) != 0 || ::pipe(err) != 0)
            throw std::runtime_error("pipe failed");
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e)
            if (std::strncmp(*e, "TALVOX=", 7) != 0) env.emplace_back(*e);
        if (talvox) env.push_back("TALVOX=" + *talvox);

        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            ::setsid();
            if (terminal != nullptr) terminal->takeAsControllingTerminal();
            const int input = keyboardPipe ? in[0] : ::open("/dev/null", O_RDONLY);
            ::dup2(input, 0);
            ::dup2(out[1], 1);
            ::dup2(err[1], 2);
            for (const int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
                if (fd > 2) ::close(fd);
            std::vector<char*> argv{const_cast<char*>(BLALARM_BIN)};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            std::vector<char*> envp;
            for (std::string& e : env)
                envp.push_back(e.data());
            envp.push_back(nullptr);
            ::execve(BLALARM_BIN, argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(err[1]);
        if (keyboardPipe) ::close(in[0]);
        keys_ = in[1];
        out_ = out[0];
        err_ = err[0];
    }
    ~BlalarmProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            finish();
        }
    }
    BlalarmProcess(const BlalarmProcess&) = delete;
    BlalarmProcess& operator=(const BlalarmProcess&) = delete;

    // Reads standard output until it holds text; false if it ended first
    // or the time limit ran out.
    bool readUntil(const std::string& text) {
        while (output_.find(text) == std::string::npos)
            if (!readSome(out_, output_)) return false;
        return true;
    }
    void pressKey() {
        const char key = 'k';
        if (::write(keys_, &key, 1) != 1) throw std::runtime_error("key not sent");
    }
    // Closes standard input, reads all output and waits for the end. A
    // process still running at the time limit is killed: its status is -1
    // and its errors say so.
    Finished finish() {
        closeFd(keys_);
        Finished done;
        while (readSome(out_, output_)) {
        }
        while (readSome(err_, errors_)) {
        }
        if (timedOut_) errors_ += "(the test gave up: blalarm ran past its time limit)";
        closeFd(out_);
        closeFd(err_);
        int status = 0;
        if (pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status))
            done.status = WEXITSTATUS(status);
        pid_ = -1;
        done.out = output_;
        done.err = errors_;
        return done;
    }

  private:
    // Waits for output until the time limit; false at its end, at the end
    // of the output, or once the limit has run out.
    bool readSome(int fd, std::string& into) {
        if (fd < 0) return false;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline_ - std::chrono::steady_clock::now());
            pollfd ready{fd, POLLIN, 0};
            const int n = left.count() > 0 ? ::poll(&ready, 1, static_cast<int>(left.count())) : 0;
            if (n > 0) break;
            if (n == 0) {
                // Killed, the process's output ends at once; a second limit
                // covers output that something else still holds open.
                if (timedOut_) return false;
                timedOut_ = true;
                if (pid_ > 0) ::kill(pid_, SIGKILL);
                deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds{5};
                continue;
            }
            if (errno != EINTR) return false;
        }
        char buffer[4096];
        ssize_t n;
        do {
            n = ::read(fd, buffer, sizeof buffer);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) return false;
        into.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
    static void closeFd(int& fd) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }

    pid_t pid_ = -1;
    int keys_ = -1, out_ = -1, err_ = -1;
    std::chrono::steady_clock::time_point deadline_;
    bool timedOut_ = false;
    std::string output_, errors_;
};

inline Finished runBlalarm(const std::vector<std::string>& args,
                           const std::optional<std::string>& talvox) {
    return BlalarmProcess(args, talvox).finish();
}

} // namespace note_test

#pragma once
// A second process that takes and drops locks on a file when told to through
// a pipe, and answers each order, so a test knows what the other side holds
// without sleeping.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "platform/range_lock.h"
#include "platform/shared_file.h"

namespace platform_test {

class LockHolder {
  public:
    // Answers of the holder.
    static constexpr char acquired = 'a', busy = 'b', failed = 'e', released = 'u';

    // Start it before the test opens its own handles, so that it inherits
    // none of them.
    explicit LockHolder(const std::string& path) {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            serve(path, toChild[0], fromChild[1]);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        orders_ = toChild[1];
        answers_ = fromChild[0];
    }
    ~LockHolder() {
        if (pid_ <= 0) return;
        ::close(orders_); // end of orders: the holder exits
        ::close(answers_);
        reap();
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    char lockExclusive(std::uint64_t offset, std::uint64_t length) {
        return order('x', offset, length);
    }
    char lockShared(std::uint64_t offset, std::uint64_t length) {
        return order('s', offset, length);
    }
    char release(std::uint64_t offset, std::uint64_t length) { return order('u', offset, length); }

    // Ends the holder the hard way, as a crash would, and waits for it.
    void kill() {
        ::kill(pid_, SIGKILL);
        reap();
    }

  private:
    struct Order {
        char what;
        std::uint64_t offset, length;
    };

    pid_t pid_ = -1;
    int orders_ = -1, answers_ = -1;

    char order(char what, std::uint64_t offset, std::uint64_t length) {
        Order o{what, offset, length};
        if (write(orders_, &o, sizeof o) != static_cast<ssize_t>(sizeof o)) return '?';
        char answer = '?';
        if (read(answers_, &answer, 1) != 1) return '?';
        return answer;
    }

    void reap() {
        int status;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }

    [[noreturn]] static void serve(const std::string& path, int orders, int answers) {
        platform::SharedFile file =
            platform::SharedFile::tryOpen(path, platform::OpenMode::existing);
        Order o;
        while (read(orders, &o, sizeof o) == static_cast<ssize_t>(sizeof o)) {
            char answer = failed;
            if (o.what == 'u') {
                answer = platform::unlock(file, o.offset, o.length) ? released : failed;
            } else {
                auto kind =
                    o.what == 's' ? platform::LockKind::shared : platform::LockKind::exclusive;
                auto result = platform::tryLock(file, o.offset, o.length, kind);
                answer = result.acquired()                             ? acquired
                         : result.status == platform::LockStatus::busy ? busy
                                                                       : failed;
            }
            if (write(answers, &answer, 1) != 1) break;
        }
        _exit(0);
    }
};

} // namespace platform_test

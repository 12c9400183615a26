#pragma once
// Waiting for one character on standard input after a notice.

namespace notifier {

class KeyWait {
  public:
    explicit KeyWait(int fd) : fd_(fd) {}
    // Returns once a character has been read. At the end of the input (or on
    // a read error) it returns at once, now and at every later call. On a
    // terminal a single key is enough: no Enter, no echo.
    void waitForKey();

  private:
    int fd_;
    bool atEnd_ = false;
};

} // namespace notifier

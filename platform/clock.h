#pragma once
// Wall-clock time, injected so that tests control "now".

#include <ctime>
#include <string>

namespace platform {

class Clock {
  public:
    virtual ~Clock() = default;
    virtual std::time_t now() const; // seconds since the epoch
    std::tm localNow() const;        // now() as local time
    // "YYYY/MM/DD-HH" of the local time now (the date-hour form of the files).
    std::string dateHour() const;
    static Clock& system();
};

// A clock that stands still until a test moves it.
class FixedClock : public Clock {
  public:
    explicit FixedClock(std::time_t t) : t_(t) {}
    std::time_t now() const override { return t_; }
    void set(std::time_t t) { t_ = t; }
    void advance(std::time_t seconds) { t_ += seconds; }

  private:
    std::time_t t_;
};

// "YYYY/MM/DD-HH" of a broken-down time, every field zero-padded.
std::string formatDateHour(const std::tm& local);

} // namespace platform

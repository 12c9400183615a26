#include "platform/clock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace platform {

std::time_t Clock::now() const {
    // The event loop wakes on this clock's second (TProgram::msToNextSecond);
    // time() reads a coarser copy that is updated a tick later, so just after
    // the boundary it still answered the second before.
    return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
}

std::tm Clock::localNow() const {
    std::time_t t = now();
    std::tm local{};
    tzset(); // localtime_r need not notice a changed zone by itself
    if (localtime_r(&t, &local) != nullptr) return local;
    // Only a time beyond what the C library can break down gets here; the
    // epoch is a harmless date-hour that compares below every real one.
    local = std::tm{};
    local.tm_year = 70;
    local.tm_mday = 1;
    return local;
}

std::string Clock::dateHour() const {
    return formatDateHour(localNow());
}

Clock& Clock::system() {
    static Clock clock;
    return clock;
}

std::string formatDateHour(const std::tm& local) {
    // Date-hours live in 14-byte fields and compare as text, so the result is
    // always 13 characters: a field out of its range is clamped, never widened.
    const long year = std::clamp(static_cast<long>(local.tm_year) + 1900L, 0L, 9999L);
    const int month = std::clamp(local.tm_mon + 1, 1, 12);
    const int day = std::clamp(local.tm_mday, 1, 31);
    const int hour = std::clamp(local.tm_hour, 0, 23);
    char text[32];
    std::snprintf(text, sizeof text, "%04ld/%02d/%02d-%02d", year, month, day, hour);
    return text;
}

} // namespace platform

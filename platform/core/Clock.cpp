/*
 * Answers with the system clock until set() fixes a time, then with the stored seconds that
 * advance() moves; utc() and local() split whichever applies into calendar fields.
 */
#include "platform/core/Clock.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace eng {

void Clock::set(double unixSeconds) {
    set_ = true;
    now_ = unixSeconds;
}

void Clock::advance(double seconds) {
    if (set_) now_ += seconds;
}

double Clock::unixSeconds() const {
    if (set_) return now_;
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

static CalendarTime fromTm(const std::tm& t) {
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

CalendarTime Clock::utc() const {
    // Floor, because the cast alone cuts toward zero: -0.5 belongs to second -1, the last one
    // before 1970.
    std::time_t s = static_cast<std::time_t>(std::floor(unixSeconds()));
    std::tm t{};
    gmtime_r(&s, &t);
    return fromTm(t);
}

CalendarTime Clock::local() const {
    std::time_t s = static_cast<std::time_t>(std::floor(unixSeconds()));
    std::tm t{};
    localtime_r(&s, &t);
    return fromTm(t);
}

}  // namespace eng

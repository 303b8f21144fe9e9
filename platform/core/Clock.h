// The device clock: Unix seconds, UTC and local calendar time, from one
// source. Real by default; tests and scripts set it, and from then on it
// advances only with the unscaled time of the frames that run.
#pragma once

#include <cstdint>
#include <string>

namespace eng {

struct CalendarTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

class Clock {
public:
    // Fixes the clock at `unixSeconds`; it then moves only through advance().
    void set(double unixSeconds);
    bool isSet() const { return set_; }
    // Called by the engine once a frame with the frame's unscaled time.
    void advance(double seconds);
    double unixSeconds() const;
    CalendarTime utc() const;
    CalendarTime local() const;

private:
    bool set_ = false;
    double now_ = 0;
};

}  // namespace eng

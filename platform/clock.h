// Clocks: a monotonic clock for the timer tick and delays, sleeping, and the local time
// of day. Tests replace all three through setclockhooks so that timing code runs on a
// clock they control.
#pragma once

#include <cstdint>

namespace platform {

struct TimeOfDay {
    int hour = 0; // 0..23
    int minute = 0;
    int second = 0;
    int hundredths = 0;
};

// Microseconds from a clock that never goes back.
int64_t monotonicus();
// Sleeps about us microseconds (nothing for 0 or less).
void sleepus(int64_t us);
// The local time of day.
TimeOfDay timeofday();

// Test seam: any hook left NULL keeps the real clock. setclockhooks(nullptr) puts every
// real clock back.
struct ClockHooks {
    int64_t (*monotonicus)() = nullptr;
    void (*sleepus)(int64_t us) = nullptr;
    TimeOfDay (*timeofday)() = nullptr;
};
void setclockhooks(const ClockHooks* hooks);

} // namespace platform

/*
 * Each clock call goes to its hook when one is set and to the system clock otherwise;
 * setclockhooks copies the hooks, so the caller's struct need not outlive the call.
 */
#include "platform/clock.h"

#include <cerrno>
#include <ctime>
#include <sys/time.h>

namespace platform {

namespace {
ClockHooks hooks;
}

void setclockhooks(const ClockHooks* h) {
    hooks = h ? *h : ClockHooks{};
}

int64_t monotonicus() {
    if (hooks.monotonicus) return hooks.monotonicus();
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

void sleepus(int64_t us) {
    if (us <= 0) return;
    if (hooks.sleepus) return hooks.sleepus(us);
    timespec ts{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
    // After a signal the sleep goes on for the time left, which nanosleep wrote back into ts.
    while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
    }
}

TimeOfDay timeofday() {
    if (hooks.timeofday) return hooks.timeofday();
    timeval tv;
    gettimeofday(&tv, nullptr);
    tm local;
    time_t secs = tv.tv_sec;
    localtime_r(&secs, &local);
    TimeOfDay t;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec > 59 ? 59 : local.tm_sec; // a leap second shows as :59
    // Microseconds to hundredths: a tv_usec of 990000 gives 99.
    t.hundredths = static_cast<int>(tv.tv_usec / 10000);
    return t;
}

} // namespace platform

/*
 * Checks that the real clock moves by at least the time slept and gives a valid time of day, then
 * that hooks set with setclockhooks take over monotonicus and sleepus until null brings the real
 * ones back.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace {

int64_t fixedNow() {
    return 42;
}
int64_t slept = 0;

TEST(Clock, RealClocksAnswerSensiblyAndHooksReplaceThem) {
    int64_t a = platform::monotonicus();
    platform::sleepus(2000);
    EXPECT_GE(platform::monotonicus() - a, 2000);
    platform::TimeOfDay t = platform::timeofday();
    EXPECT_TRUE(t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60);
    EXPECT_TRUE(t.second >= 0 && t.second < 60 && t.hundredths >= 0 && t.hundredths < 100);

    // Only monotonicus and sleepus are filled in here.
    platform::ClockHooks hooks;
    hooks.monotonicus = fixedNow;
    hooks.sleepus = [](int64_t us) { slept += us; };
    platform::setclockhooks(&hooks);
    EXPECT_EQ(platform::monotonicus(), 42);
    platform::sleepus(700);
    platform::sleepus(-5); // nothing to sleep
    EXPECT_EQ(slept, 700);
    EXPECT_GE(platform::timeofday().hour, 0); // left unhooked: still the real one
    platform::setclockhooks(nullptr);
    // The real clock is back, and at least 2000 microseconds have passed since a.
    EXPECT_GT(platform::monotonicus(), a);
}

} // namespace

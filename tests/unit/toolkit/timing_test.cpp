#include "keyboard_fixture.h"

#include "platform/clock.h"

namespace {

int64_t fakeNow = 0;
int sleeps = 0;
platform::TimeOfDay fakeTime;

class Timing : public KeyTest {
  protected:
    void SetUp() override {
        KeyTest::SetUp();
        fakeNow = 1000000000; // an arbitrary monotonic start
        platform::ClockHooks hooks;
        hooks.monotonicus = [] { return fakeNow; };
        hooks.sleepus = [](int64_t us) {
            fakeNow += us;
            ++sleeps;
        };
        hooks.timeofday = [] { return fakeTime; };
        platform::setclockhooks(&hooks);
    }
    void TearDown() override {
        platform::setclockhooks(nullptr);
        KeyTest::TearDown();
    }
};

TEST_F(Timing, TicksRunAtTheTimersRate) {
    fakeNow = 0;
    EXPECT_EQ(twticks(), 0u);
    fakeNow = 1000000;
    EXPECT_EQ(twticks(), 18u); // 18.2 a second
    fakeNow = 10000000;
    EXPECT_EQ(twticks(), 182u);
    fakeNow = 3600LL * 1000000;
    EXPECT_EQ(twticks(), 65543u); // an hour
}

TEST_F(Timing, DelaysWaitTheirLength) {
    int64_t start = fakeNow;
    uint32_t t0 = twticks();
    sleeps = 0;
    twdelay(18);
    EXPECT_GE(twticks() - t0, 18u);
    EXPECT_EQ(sleeps, 1); // one sleep to the end, not a wake-up every few milliseconds
    EXPECT_GE(fakeNow - start, 17 * 54925);
    EXPECT_LT(fakeNow - start, 1050000); // about one second, not more than a tick over
    start = fakeNow;
    twdelayms(250);
    EXPECT_GE(fakeNow - start, 250000);
    EXPECT_LT(fakeNow - start, 255000);
    start = fakeNow;
    twdelay(0);
    twdelayms(-3);
    EXPECT_EQ(fakeNow, start);
}

TEST_F(Timing, SoundAndTheBellCharacterRingTheTerminalBell) {
    int64_t start = fakeNow;
    twsound(500, 5);
    EXPECT_EQ(con->bells(), 1);
    EXPECT_GE(fakeNow - start, 4 * 54925); // the tone lasts its ticks (the first one partly)

    std::vector<std::string> before = con->rows();
    twdosputc(7);
    EXPECT_EQ(con->bells(), 2);
    EXPECT_EQ(con->rows(), before);

    // Other characters are teletype output at the cursor, keeping the cell's colour.
    twfillrect(24, 0, 24, 79, ' ', 0x1E);
    twsetpos(24, 78);
    for (char ch : std::string("ok!\r?"))
        twdosputc(ch);
    EXPECT_EQ(con->text(23, 78, 2), "ok");
    EXPECT_EQ(con->attr(23, 79), 0x1E);
    EXPECT_EQ(con->text(24, 0, 2), "? "); // the last line scrolled up
}

TEST_F(Timing, TimeTextFormats) {
    struct Case {
        int format, hour, minute, second, hundredths;
        const char* text;
    };
    const Case cases[] = {
        {0, 13, 7, 5, 42, "13:07:05.42"}, {0, 0, 0, 0, 0, "00:00:00.00"},
        {1, 9, 3, 59, 99, "09:03:59"},    {2, 0, 5, 0, 0, "12:05 AM"},
        {2, 12, 30, 0, 0, "12:30 PM"},    {2, 13, 7, 0, 0, "1:07 PM"},
        {2, 11, 59, 0, 0, "11:59 AM"},    {3, 23, 59, 0, 0, "11:59p"},
        {3, 0, 0, 0, 0, "12:00a"},        {3, 12, 0, 0, 0, "12:00p"},
        {4, 0, 5, 0, 0, "12:05"},         {4, 15, 45, 0, 0, "3:45"},
        {5, 9, 3, 0, 0, "09:03"},         {9, 23, 59, 0, 0, "23:59"},
    };
    for (const Case& c : cases) {
        fakeTime = {c.hour, c.minute, c.second, c.hundredths};
        EXPECT_STREQ(twtimestr(c.format), c.text) << "format " << c.format;
    }
    // One buffer, overwritten by every call.
    const char* first = twtimestr(1);
    EXPECT_EQ(first, twtimestr(4));
}

} // namespace

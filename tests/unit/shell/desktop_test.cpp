/*
 * Checks the desktop drawing, the clock on the menu row and the break handler, against a headless
 * console. The time of day comes from a hook that returns the global now, which each case sets
 * before calling appidle. Rows are prefilled with 'x' in attribute 0x07 so that any cell the code
 * leaves alone can be seen.
 */
#include "config/factory.h"
#include "platform/clock.h"
#include "platform/headless_console.h"
#include "shell/app.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

#include <gtest/gtest.h>
#include <string>

namespace {

platform::TimeOfDay now;
platform::TimeOfDay fakeclock() {
    return now;
}

class Desktop : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::setconsole(&console);
        twvideoinit();
        appconfig = cfgfactoryblock();
        clockon = 1;
        // Built once and kept static, so the pointer handed to setclockhooks stays valid for every
        // test until TearDown clears it.
        static const platform::ClockHooks hooks = [] {
            platform::ClockHooks h;
            h.timeofday = fakeclock;
            return h;
        }();
        platform::setclockhooks(&hooks);
    }
    // Restores the real clock, the console, the factory configuration and the clock switch for the
    // tests that follow.
    void TearDown() override {
        platform::setclockhooks(nullptr);
        platform::setconsole(nullptr);
        appconfig = cfgfactoryblock();
        clockon = 1;
    }
    platform::HeadlessConsole console;
};

TEST_F(Desktop, FillsRowsOneToTwentyThreeWithTheFillCharacter) {
    appconfig.fillChar = 0xB1;
    appconfig.windowTextAttr = 0x2E;
    appdrawdesktop();
    for (int r = 1; r <= 23; ++r) {
        EXPECT_EQ(console.row(r), std::string(80, '\xB1')) << r;
        EXPECT_EQ(console.attrs(r), std::string(80, '\x2E')) << r;
    }
    // The menu bar and the status line cover rows 0 and 24; under them the window is blank.
    EXPECT_EQ(console.row(0), std::string(80, ' '));
    EXPECT_EQ(console.row(24), std::string(80, ' '));
    twcloseall();
}

TEST_F(Desktop, ClockAtColumn72WithOneBlankAfterIt) {
    struct Case {
        int hour, minute;
        const char* text;
    };
    // 12-hour format with no leading zero on the hour: hour 0 shows as 12a, 12 as 12p, 15 as 3p.
    // Minutes always have two digits.
    const Case cases[] = {{15, 7, "3:07p"}, {0, 5, "12:05a"}, {12, 30, "12:30p"}, {9, 59, "9:59a"}};
    for (const Case& c : cases) {
        console.fill(0x0700 | 'x');
        now.hour = c.hour;
        now.minute = c.minute;
        appidle();
        std::string text = c.text;
        // For example, "3:07p" has 5 characters: columns 72 to 76 take attribute 0x0B, column 77
        // is a blank in 0x0E, and columns 71 and 78 still hold 'x'.
        int end = 72 + static_cast<int>(text.size());
        EXPECT_EQ(console.text(0, 72, static_cast<int>(text.size()) + 1), text + " ");
        for (int col = 72; col < end; ++col)
            EXPECT_EQ(console.attr(0, col), 0x0B) << text;
        EXPECT_EQ(console.attr(0, end), 0x0E) << text;
        EXPECT_EQ(console.ch(0, 71), 'x');
        EXPECT_EQ(console.ch(0, end + 1), 'x');
    }
}

TEST_F(Desktop, ClockStaysAwayWhileSwitchedOff) {
    console.fill(0x0700 | 'x');
    clockon = 0;
    appidle();
    EXPECT_EQ(console.row(0), std::string(80, 'x'));
}

// appbreak only raises breakflag and draws nothing; the prefilled row 5 shows that no box
// appeared.
TEST_F(Desktop, BreakOnlyRaisesTheFlag) {
    breakflag = 0;
    console.fill(0x0700 | 'x');
    appbreak();
    EXPECT_EQ(breakflag, 1);
    EXPECT_EQ(console.row(5), std::string(80, 'x'));
    breakflag = 0;
}

} // namespace

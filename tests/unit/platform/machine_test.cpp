/*
 * Checks that platform::shortdate turns an MM/DD/YYYY firmware date, with or without a trailing
 * newline, into MM/DD/YY, and returns an empty string for any other shape.
 */
#include "platform/machine.h"

#include <gtest/gtest.h>

TEST(Machine, FirmwareDateShortensToTwoDigitYear) {
    EXPECT_EQ(platform::shortdate("04/01/2014"), "04/01/14");
    EXPECT_EQ(platform::shortdate("12/31/1999\n"), "12/31/99");
    for (const char* bad : {"", "2014-04-01", "4/1/2014", "ab/cd/efgh", "04/01/14"})
        EXPECT_EQ(platform::shortdate(bad), "") << bad;
}

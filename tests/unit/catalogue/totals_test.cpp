// Side and total times, the emptied times of untitled song lines, and the change stamp.
#include "catalogue/album.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

void setsong(int k, const char* title, const char* minutes, const char* seconds) {
    AlbumRecord::Song& s = catrecord.songs[k - 1];
    std::snprintf(s.title, sizeof s.title, "%s", title);
    std::snprintf(s.minutes, sizeof s.minutes, "%s", minutes);
    std::snprintf(s.seconds, sizeof s.seconds, "%s", seconds);
}

// The derived fields as "m:s m:s m:s m:s | total".
std::string totals() {
    std::string out;
    for (const AlbumRecord::Side& side : catrecord.sides)
        out += std::string(side.minutes) + ":" + side.seconds + " ";
    return out + "| " + catrecord.totalminutes + ":" + catrecord.totalseconds;
}

class Totals : public ::testing::Test {
  protected:
    void SetUp() override { catclear(); }
};

TEST_F(Totals, WorkedExample) {
    setsong(1, "One", "3", "45");
    setsong(2, "Two", "4", "30");
    setsong(13, "Long", "10", "50");
    cattotals();
    EXPECT_EQ(totals(), "8:15 10:50 0:0 0:0 | 19:05");
}

TEST_F(Totals, SidesAndTotals) {
    struct Song {
        int k;
        const char *minutes, *seconds;
    };
    struct Case {
        const char* what;
        std::vector<Song> songs;
        const char* expected;
    } cases[] = {
        {"only song 1", {{1, "3", "45"}}, "3:45 0:0 0:0 0:0 | 3:45"},
        {"no times at all", {}, "0:0 0:0 0:0 0:0 | 0:00"},
        {"form's zero-filled times", {{1, " 0", "00"}, {2, " 0", "00"}}, "0:0 0:0 0:0 0:0 | 0:00"},
        {"blank-padded minutes", {{12, " 7", "05"}}, "7:5 0:0 0:0 0:0 | 7:05"},
        {"songs 12 and 13 fall on sides 1 and 2",
         {{12, "1", "0"}, {13, "2", "0"}},
         "1:0 2:0 0:0 0:0 | 3:00"},
        {"songs 37 and 48 on side 4",
         {{37, "1", "30"}, {48, "1", "40"}},
         "0:0 0:0 0:0 3:10 | 3:10"},
        {"side seconds carry into the total",
         {{1, "0", "59"}, {13, "0", "59"}, {25, "0", "3"}},
         "0:59 0:59 0:3 0:0 | 2:01"},
        {"non-numeric text counts as 0",
         {{1, "ab", "x9"}, {2, "2", "-5"}},
         "2:0 0:0 0:0 0:0 | 2:00"},
        {"digits before other text count", {{1, "4x", "5 "}}, "4:5 0:0 0:0 0:0 | 4:05"},
    };
    for (const Case& c : cases) {
        catclear();
        for (const Song& s : c.songs)
            setsong(s.k, "Song", s.minutes, s.seconds);
        cattotals();
        EXPECT_EQ(totals(), c.expected) << c.what;
    }
}

TEST_F(Totals, SideMinutesBeyondThreeDigitsStayInTheirField) {
    // Twelve songs of 99:59 make 1211:48 on one side: the side shows the largest
    // number its field holds, the neighbouring field is untouched and the total is exact.
    for (int k = 1; k <= 48; ++k)
        setsong(k, "Epic", "99", "59");
    std::memset(catrecord.sides[0].seconds, 'Z', sizeof catrecord.sides[0].seconds);
    cattotals();
    for (const AlbumRecord::Side& side : catrecord.sides) {
        EXPECT_STREQ(side.minutes, "999");
        EXPECT_STREQ(side.seconds, "48");
    }
    EXPECT_STREQ(catrecord.totalminutes, "4799"); // 4 x 1199 + (4 x 48) / 60
    EXPECT_STREQ(catrecord.totalseconds, "12");

    // Exactly 999 is written as it is; one more is held at 999.
    catclear();
    for (int k = 1; k <= 10; ++k)
        setsong(k, "Long", "99", "0");
    setsong(11, "Long", "9", "0");
    cattotals();
    EXPECT_STREQ(catrecord.sides[0].minutes, "999");
    setsong(11, "Long", "10", "0");
    cattotals();
    EXPECT_STREQ(catrecord.sides[0].minutes, "999");
    EXPECT_STREQ(catrecord.totalminutes, "1000");
}

TEST_F(Totals, UntitledLinesWithoutTimeAreEmptied) {
    setsong(5, "", "0", "00");       // no title, no time: emptied
    setsong(6, "Silence", "0", "0"); // a title keeps its typed 0
    setsong(7, "", "1", "00");       // a time without a title is kept
    setsong(8, "", " 0", "");        // zero in one, empty in the other
    setsong(9, "", "", "07");
    cattotals();
    struct Expect {
        int k;
        const char *minutes, *seconds;
    } expect[] = {{5, "", ""}, {6, "0", "0"}, {7, "1", "00"}, {8, "", ""}, {9, "", "07"}};
    for (const Expect& e : expect) {
        EXPECT_STREQ(catrecord.songs[e.k - 1].minutes, e.minutes) << e.k;
        EXPECT_STREQ(catrecord.songs[e.k - 1].seconds, e.seconds) << e.k;
    }
    EXPECT_STREQ(catrecord.songs[47].minutes, ""); // untouched lines stay empty
    EXPECT_EQ(totals(), "1:7 0:0 0:0 0:0 | 1:07");
}

TEST_F(Totals, StampsTheTimeRightAligned) {
    const long before = static_cast<long>(std::time(nullptr));
    cattotals();
    const long after = static_cast<long>(std::time(nullptr));
    const std::string stamp = catrecord.datemodified;
    ASSERT_EQ(stamp.size(), 10u);
    const long value = std::stol(stamp);
    EXPECT_GE(value, before);
    EXPECT_LE(value, after);
    char expected[16];
    std::snprintf(expected, sizeof expected, "%10ld", value);
    EXPECT_EQ(stamp, expected);
}

} // namespace
